// Blobs of bodies and free curves, and the part-to-kernel scale pair.
//
// Every blob starts with its kind ("QGB1" a body, "QGC1" a curve), the format
// version (int32) and the CRC-32 of everything after it (uint32), so that a
// changed byte anywhere in the stored data is found before it is trusted.
// After that header (little-endian):
// - a body: shape length (int64) and shape bytes in the binary shape format,
//   definition count and definitions (name, class, owner types, field types,
//   field names), attribute count and attributes (owner class, owner index,
//   face index for loops, definition index, one value list per field);
// - a curve: the curve in the binary geometry format.
#include <BinTools.hxx>
#include <BinTools_CurveSet.hxx>
#include <BinTools_OStream.hxx>
#include <TopoDS_Iterator.hxx>

#include <array>
#include <cstdint>
#include <algorithm>
#include <map>
#include <sstream>

#include "kernel_internal.h"
#include "kernel_ops_internal.h"
#include "vemo/debug.h"
#include "vemo/kernel_store.h"

using namespace Vemo::Kernel;

namespace {

// Turns a body with its attributes, or a free curve, into a checksummed byte blob and back. Saving
// gathers the payload in a StoreWriter and Seal puts the header before it; loading goes through
// Open, which hands out a StoreReader only once the header has passed, and raises on the first
// thing that does not fit. Attributes are tied to their owners by class and index in the maps of
// Index, so saving and loading must fill those maps alike. WriteField and ReadField are a pair as
// well: a change to one needs the same change in the other and a new format number. A separate
// function gives the factors between part units and metres.
const char kBodyMagic[4] = {'Q', 'G', 'B', '1'};
const char kCurveMagic[4] = {'Q', 'G', 'C', '1'};
// Format 1 had no checksum; its blobs are refused like any unknown format.
const std::int32_t kStoreFormat = 2;
// 4 + 4 + 4 = 12 bytes, the same three items in the same order as Seal writes and Open reads them.
const std::size_t kHeaderSize = 4 + sizeof(std::int32_t) + sizeof(std::uint32_t);

// CRC-32 (the reflected polynomial 0xEDB88320 of zip and PNG).
std::uint32_t Crc32(const unsigned char* p, std::size_t n) {
    // Built on the first call and kept. Entry i is the remainder of the single byte i, so the loop
    // below takes a whole byte per step; for example, i = 128 is shifted down to 1 in seven rounds
    // and the eighth makes it 0xEDB88320.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starting from all ones makes leading zero bytes count. With the final inversion, an empty
    // input gives 0.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Appends values to one growing byte string with no padding or alignment. Numbers are copied as
// they lie in memory, without a byte swap, so the little-endian layout relies on a little-endian
// host.
class StoreWriter {
public:
    void raw(const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
    void i32(std::int32_t v) { raw(&v, sizeof v); }
    void i64(std::int64_t v) { raw(&v, sizeof v); }
    void f64(double v) { raw(&v, sizeof v); }
    void str(const std::string& s) {
        i32(static_cast<std::int32_t>(s.size()));
        raw(s.data(), s.size());
    }
    std::string out;
};

// Reads the values back in the order they were written. It points into the caller's bytes without
// copying them, so the blob must outlive the reader.
class StoreReader {
public:
    StoreReader(const char* fn, const unsigned char* p, std::size_t n) : fn_(fn), p_(p), n_(n) {}
    void raw(void* dst, std::size_t n) {
        // Compared by subtraction because pos_ + n could wrap round for a huge n, while n_ - pos_
        // cannot as long as pos_ stays within n_. With 10 bytes and pos_ at 8, a 4-byte read asks
        // for 4 of the 2 left and is refused.
        if (n > n_ - pos_) corrupt("it ends early");
        std::memcpy(dst, p_ + pos_, n);
        pos_ += n;
    }
    std::int32_t i32() {
        std::int32_t v;
        raw(&v, sizeof v);
        return v;
    }
    std::int64_t i64() {
        std::int64_t v;
        raw(&v, sizeof v);
        return v;
    }
    double f64() {
        double v;
        raw(&v, sizeof v);
        return v;
    }
    std::int32_t count() {
        std::int32_t v = i32();
        // Whatever is counted takes at least one byte, so a count above the bytes left must be
        // wrong. This stops a bad count before str() allocates for it. The sign is tested first,
        // since the cast would turn -1 into a huge number.
        if (v < 0 || static_cast<std::size_t>(v) > n_ - pos_) corrupt("a count is out of range");
        return v;
    }
    std::string str() {
        std::int32_t n = count();
        std::string s(static_cast<std::size_t>(n), '\0');
        raw(&s[0], s.size());
        return s;
    }
    const unsigned char* here() const { return p_ + pos_; }
    std::size_t remaining() const { return n_ - pos_; }
    void skip(std::size_t n) {
        if (n > n_ - pos_) corrupt("it ends early");
        pos_ += n;
    }
    // Does not return, so callers go straight on after a failed test without a return of their
    // own.
    [[noreturn]] void corrupt(const char* why) const {
        QG_RAISE(QG_ERROR_blob_corrupt, "%s: the blob cannot be read: %s.", fn_, why);
    }

private:
    const char* fn_;
    const unsigned char* p_;
    std::size_t n_;
    // Never exceeds n_: raw and skip, which alone move it, test the bytes left first.
    std::size_t pos_ = 0;
};

// The sub-shapes that attributes are keyed to, in a fixed order.
struct Index {
    TopTools_IndexedMapOfShape faces, edges, vertices, shells, wires;
    // The maps number shapes from 1 in the order the shape is walked, and FindIndex gives 0 for a
    // shape that is not there. A shape met several times, such as an edge shared by two faces,
    // gets one index.
    explicit Index(const TopoDS_Shape& s) {
        TopExp::MapShapes(s, TopAbs_FACE, faces);
        TopExp::MapShapes(s, TopAbs_EDGE, edges);
        TopExp::MapShapes(s, TopAbs_VERTEX, vertices);
        TopExp::MapShapes(s, TopAbs_SHELL, shells);
        TopExp::MapShapes(s, TopAbs_WIRE, wires);
    }
    // Null means that the class has no map here. A body is among these, so callers deal with body
    // attributes before asking.
    const TopTools_IndexedMapOfShape* map(int cls) const {
        switch (cls) {
            case QG_CLASS_face: return &faces;
            case QG_CLASS_edge: return &edges;
            case QG_CLASS_vertex: return &vertices;
            case QG_CLASS_shell: return &shells;
            case QG_CLASS_loop: return &wires;
            default: return nullptr;
        }
    }
};

void WriteField(StoreWriter& w, int type, const FieldValue& f) {
    switch (type) {
        case QG_ATTRIB_field_integer:
            w.i32(static_cast<std::int32_t>(f.ints.size()));
            for (int v : f.ints) w.i32(v);
            break;
        case QG_ATTRIB_field_string:
            // The flag keeps a missing text apart from an empty one: missing is the single integer
            // 0, empty is 1 followed by the length 0.
            w.i32(f.hasText ? 1 : 0);
            if (f.hasText) w.str(f.text);
            break;
        default:
            w.i32(static_cast<std::int32_t>(f.reals.size()));
            for (double v : f.reals) w.f64(v);
            break;
    }
}

// Appends to the lists of f, so f must come in empty. The type is not in the field's own bytes; it
// comes from the stored definition, which is why definitions precede attributes in the blob.
void ReadField(StoreReader& r, int type, FieldValue& f) {
    switch (type) {
        case QG_ATTRIB_field_integer: {
            std::int32_t n = r.count();
            for (int i = 0; i < n; ++i) f.ints.push_back(r.i32());
            break;
        }
        case QG_ATTRIB_field_string:
            f.hasText = r.i32() != 0;
            if (f.hasText) f.text = r.str();
            break;
        default: {
            std::int32_t n = r.count();
            for (int i = 0; i < n; ++i) f.reals.push_back(r.f64());
            // Vectors lie flat as x, y, z in the list of reals: 6 values are two vectors, 7 are
            // refused.
            if (type == QG_ATTRIB_field_vector && n % 3 != 0) r.corrupt("a vector field is not in triples");
            break;
        }
    }
}

// The blob of a payload: kind, format, checksum, payload; host memory.
void Seal(const char magic[4], const std::string& payload, std::size_t* size, unsigned char** blob) {
    StoreWriter w;
    w.raw(magic, 4);
    w.i32(kStoreFormat);
    // Covers the payload only. The kind and the format stand outside it, and Open compares each of
    // them directly.
    std::uint32_t crc = Crc32(reinterpret_cast<const unsigned char*>(payload.data()), payload.size());
    w.raw(&crc, sizeof crc);
    w.out += payload;
    *size = w.out.size();
    *blob = static_cast<unsigned char*>(SM_alloc(w.out.size()));
    std::memcpy(*blob, w.out.data(), w.out.size());
}

// A reader of the payload of a blob whose kind, format and checksum are
// right; raises QG_ERROR_blob_corrupt otherwise.
StoreReader Open(const char* fn, const char magic[4], const char* notKind, std::size_t size,
                 const unsigned char* blob) {
    StoreReader header(fn, blob, size);
    char kind[4];
    header.raw(kind, 4);
    // Tested before the format and the checksum, so that a blob of the other kind is reported as
    // such and not as damaged.
    if (std::memcmp(kind, magic, 4) != 0) header.corrupt(notKind);
    if (header.i32() != kStoreFormat) header.corrupt("its format version is unknown");
    std::uint32_t crc;
    header.raw(&crc, sizeof crc);
    // The subtraction cannot wrap: the three header reads above have already raised if the blob is
    // shorter than 12 bytes.
    if (Crc32(blob + kHeaderSize, size - kHeaderSize) != crc)
        header.corrupt("its checksum does not match its data");
    return StoreReader(fn, blob + kHeaderSize, size - kHeaderSize);
}

}  // namespace

int QG_BODY_save_blob(tag_t body, std::size_t* size, unsigned char** blob) try {
    const char* fn = __func__;
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    ExpectPtr(fn, size, "the size output");
    ExpectPtr(fn, blob, "the blob output");
    QG_TRY
    StoreWriter w;
    std::ostringstream shape(std::ios::binary);
    // The two false flags leave out triangulations and normals, so a mesh on the body is not
    // stored.
    BinTools::Write(b.shape, shape, Standard_False, Standard_False, BinTools_FormatVersion_CURRENT);
    std::string bytes = shape.str();
    // The length tells the loader where the shape ends and the definitions begin.
    w.i64(static_cast<std::int64_t>(bytes.size()));
    w.raw(bytes.data(), bytes.size());

    // Attributed entities of the body, each keyed by its class and index.
    struct Rec {
        int cls;
        int index;
        int face;
        tag_t entity;
    };
    std::vector<Rec> recs;
    Index idx(b.shape);
    // The body itself has no index in the maps and is written with 0 for both index and face.
    if (!b.attribs.empty()) recs.push_back({QG_CLASS_body, 0, 0, body});
    std::vector<std::pair<tag_t, SubKey>> subs;
    for (auto& kv : b.bodyData->subTags) subs.push_back({kv.second, kv.first});
    // Ordering by tag makes the order of the records independent of how subTags is keyed.
    std::sort(subs.begin(), subs.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (auto& [tag, key] : subs) {
        Entity& e = At(tag);
        if (e.attribs.empty()) continue;
        const TopTools_IndexedMapOfShape* m = idx.map(e.cls);
        if (!m) continue;  // fins are not stored
        int i = m->FindIndex(e.shape);
        // A loop is stored with its face as well, because the loader needs both to ask for the
        // loop's tag.
        int f = e.cls == QG_CLASS_loop ? idx.faces.FindIndex(e.face) : 0;
        // A sub-shape that is no longer found in the body gives index 0, and its attributes are
        // left out.
        if (i > 0) recs.push_back({e.cls, i, f, tag});
    }
    std::map<tag_t, int> defIndex;
    std::vector<tag_t> defs;
    for (const Rec& r : recs)
        for (tag_t a : At(r.entity).attribs) {
            tag_t d = At(a).attrib->attdef;
            // Each definition is numbered when first met, and emplace refuses repeats. Attributes
            // using definitions A, B, A give defs = {A, B} and the indices 0, 1, 0.
            if (defIndex.emplace(d, static_cast<int>(defs.size())).second) defs.push_back(d);
        }
    w.i32(static_cast<std::int32_t>(defs.size()));
    for (tag_t d : defs) {
        const AttdefData& def = *At(d).attdef;
        w.str(def.name);
        w.i32(def.attdefClass);
        w.i32(static_cast<std::int32_t>(def.ownerTypes.size()));
        for (int t : def.ownerTypes) w.i32(t);
        w.i32(static_cast<std::int32_t>(def.fieldTypes.size()));
        for (size_t i = 0; i < def.fieldTypes.size(); ++i) {
            w.i32(def.fieldTypes[i]);
            w.str(def.fieldNames[i]);
        }
    }
    // The total has to stand before the attributes, so it is summed first over the same records
    // that the next loop writes.
    std::int32_t nAttribs = 0;
    for (const Rec& r : recs) nAttribs += static_cast<std::int32_t>(At(r.entity).attribs.size());
    w.i32(nAttribs);
    for (const Rec& r : recs)
        for (tag_t a : At(r.entity).attribs) {
            const AttribData& d = *At(a).attrib;
            const AttdefData& def = *At(d.attdef).attdef;
            w.i32(r.cls);
            w.i32(r.index);
            w.i32(r.face);
            w.i32(defIndex[d.attdef]);
            // Goes by the definition's field types and writes no field count; the loader takes the
            // count from the same definition.
            for (size_t f = 0; f < def.fieldTypes.size(); ++f) WriteField(w, def.fieldTypes[f], d.fields[f]);
        }
    Seal(kBodyMagic, w.out, size, blob);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BODY_load_blob(std::size_t size, const unsigned char* blob, tag_t* body) try {
    const char* fn = __func__;
    ExpectPtr(fn, blob, "the blob");
    ExpectPtr(fn, body, "the body output");
    StoreReader r = Open(fn, kBodyMagic, "it is not a body blob", size, blob);
    std::int64_t shapeLen = r.i64();
    // The sign is tested before the cast to unsigned, and the length must fit in the bytes left,
    // because here() is read below without a check of its own.
    if (shapeLen <= 0 || static_cast<std::uint64_t>(shapeLen) > r.remaining())
        r.corrupt("the shape length is out of range");
    TopoDS_Shape shape;
    // A failure raised by the shape reader on bad bytes is reported as a corrupt blob rather than
    // as a foreign error.
    try {
        std::istringstream in(std::string(reinterpret_cast<const char*>(r.here()), static_cast<std::size_t>(shapeLen)),
                              std::ios::binary);
        BinTools::Read(shape, in);
    } catch (const Standard_Failure& e) {
        QG_RAISE(QG_ERROR_blob_corrupt, "%s: the shape in the blob cannot be read (%s).", fn, e.GetMessageString());
    }
    if (shape.IsNull()) r.corrupt("the shape is empty");
    // The full check costs about as much as reading the shape; the host asks
    // for it with its check level.
    bool invalid = false;
    if (RDEBUG_ask_check_level() > 0) {
        QG_TRY
        invalid = !IsValid(shape);
        QG_CATCH
    }
    if (invalid) r.corrupt("its shape fails the kernel's check");
    // The stream above read from a copy, so the reader still stands at the start of the shape and
    // has to be moved past it.
    r.skip(static_cast<std::size_t>(shapeLen));

    // Everything is read and checked before anything is made, so that a bad
    // blob leaves the session as it was.
    std::vector<AttdefData> stored;
    std::int32_t nDefs = r.count();
    for (int i = 0; i < nDefs; ++i) {
        AttdefData d;
        d.name = r.str();
        d.attdefClass = r.i32();
        std::int32_t no = r.count();
        for (int k = 0; k < no; ++k) d.ownerTypes.push_back(r.i32());
        std::int32_t nf = r.count();
        for (int k = 0; k < nf; ++k) {
            d.fieldTypes.push_back(r.i32());
            d.fieldNames.push_back(r.str());
        }
        stored.push_back(std::move(d));
    }
    struct Pending {
        int cls, index, face, def;
        AttribData data;
    };
    std::vector<Pending> pending;
    std::int32_t nAttribs = r.count();
    for (int i = 0; i < nAttribs; ++i) {
        Pending p;
        p.cls = r.i32();
        p.index = r.i32();
        p.face = r.i32();
        p.def = r.i32();
        // Must come before stored[p.def] below, which does no range check.
        if (p.def < 0 || p.def >= static_cast<int>(stored.size())) r.corrupt("an attribute names no definition");
        const AttdefData& def = stored[p.def];
        // One field for each type in the definition, all empty, as ReadField needs.
        p.data.fields.resize(def.fieldTypes.size());
        for (size_t f = 0; f < def.fieldTypes.size(); ++f) ReadField(r, def.fieldTypes[f], p.data.fields[f]);
        pending.push_back(std::move(p));
    }
    QG_TRY
    Index idx(shape);
    for (const Pending& p : pending) {
        // Body attributes carry index 0 and would fail the range test below.
        if (p.cls == QG_CLASS_body) continue;
        const TopTools_IndexedMapOfShape* m = idx.map(p.cls);
        if (!m || p.index < 1 || p.index > m->Extent()) r.corrupt("an attribute's owner is not in the shape");
        if (p.cls == QG_CLASS_loop && (p.face < 1 || p.face > idx.faces.Extent()))
            r.corrupt("a loop's face is not in the shape");
    }
    // Definitions: found by name (the stored fields must match) or created.
    for (const AttdefData& d : stored) {
        // The field types must agree in number and order, since the values were read by the stored
        // types. All definitions are compared before the first one is registered, so a mismatch
        // adds none to the session.
        tag_t existing = FindAttdef(d.name);
        if (existing != NULL_TAG && At(existing).attdef->fieldTypes != d.fieldTypes)
            QG_RAISE(QG_ERROR_blob_attdef_mismatch,
                     "%s: the stored definition \"%s\" has other fields than the session's definition.", fn,
                     d.name.c_str());
    }
    // Kept in the order of stored, so that p.def picks the right tag. After this loop the entries
    // of stored may have been moved from and must not be used.
    std::vector<tag_t> defs;
    for (AttdefData& d : stored) {
        tag_t existing = FindAttdef(d.name);
        defs.push_back(existing != NULL_TAG ? existing : RegisterAttdef(std::move(d)));
    }
    tag_t made = CreateBody(shape);
    Cache(At(made));
    for (const Pending& p : pending) {
        tag_t owner = made;
        if (p.cls == QG_CLASS_loop) {
            owner = SubTag(made, QG_CLASS_loop, idx.wires(p.index), idx.faces(p.face));
            // The wire as the face uses it.
            for (TopoDS_Iterator it(idx.faces(p.face)); it.More(); it.Next())
                if (it.Value().IsSame(idx.wires(p.index))) At(owner).shape = it.Value();
        } else if (p.cls != QG_CLASS_body) {
            owner = SubTag(made, p.cls, idx.map(p.cls)->FindKey(p.index));
        }
        AttachAttrib(owner, defs[p.def], p.data);
    }
    *body = made;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_CURVE_save_blob(tag_t curve, std::size_t* size, unsigned char** blob) try {
    const char* fn = __func__;
    const Handle(Geom_Curve)& c = CurveOf(fn, curve);
    ExpectPtr(fn, size, "the size output");
    ExpectPtr(fn, blob, "the blob output");
    QG_TRY
    std::ostringstream out(std::ios::binary);
    BinTools_OStream stream(out);
    BinTools_CurveSet::WriteCurve(c, stream);
    // Writing reports trouble through the stream's state, so it is tested before the bytes are
    // sealed.
    if (!out) QG_RAISE(QG_ERROR_failed, "%s: curve %u cannot be written.", fn, curve);
    Seal(kCurveMagic, out.str(), size, blob);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_CURVE_load_blob(std::size_t size, const unsigned char* blob, tag_t* curve) try {
    const char* fn = __func__;
    ExpectPtr(fn, blob, "the blob");
    ExpectPtr(fn, curve, "the curve output");
    StoreReader r = Open(fn, kCurveMagic, "it is not a curve blob", size, blob);
    Handle(Geom_Curve) c;
    // A curve has no length before it: everything after the header belongs to it.
    std::istringstream in(std::string(reinterpret_cast<const char*>(r.here()), r.remaining()), std::ios::binary);
    try {
        BinTools_CurveSet::ReadCurve(in, c);
    } catch (const Standard_Failure& e) {
        QG_RAISE(QG_ERROR_blob_corrupt, "%s: the curve in the blob cannot be read (%s).", fn, e.GetMessageString());
    }
    // Bytes left over after the curve are refused too. The stream state is tested before peek,
    // which would also give end of file on a failed stream.
    if (c.IsNull() || !in || in.peek() != std::char_traits<char>::eof()) r.corrupt("it holds no single curve");
    QG_TRY
    *curve = CreateCurve(c);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// pair[0] takes part lengths to metres and pair[1] takes them back: for millimetres 0.001 and
// 1000, so 25 mm becomes 0.025 m. Unknown units raise before the pair is written.
int QG_UNITS_ask_scale_pair(int part_units, double pair[2]) try {
    ExpectPtr(__func__, pair, "the scale pair output");
    double s;
    switch (part_units) {
        case QG_UNITS_metre: s = 1.0; break;
        case QG_UNITS_millimetre: s = 0.001; break;
        case QG_UNITS_inch: s = 0.0254; break;
        default: QG_RAISE(QG_ERROR_bad_value, "%s: part units %d are unknown.", __func__, part_units);
    }
    pair[0] = s;
    pair[1] = 1.0 / s;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
