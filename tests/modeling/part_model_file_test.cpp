// A part file holds the whole model: after a save and an open every object's
// stored values, every body's geometry and face attributes, the curves'
// geometry and links, colours and flattenings come back equal; a file whose stored
// shape was changed is refused and leaves nothing of itself in the session.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../feature/block_feature.h"
#include "../part/error_code.h"
#include "../kernel/kernel_bodies.h"
#include "vemo/body_topology.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/feature_tree.h"
#include "vemo/flatten.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_storage.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"

namespace part_model_file_test {

using namespace Vemo;

const double kPi = 3.14159265358979323846;

// Each test starts with an empty metric part in a file of its own and ends with no part open and
// the file gone. Tests that close the part themselves must not use m_part or m_cm afterwards.
class ModelFile : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        // One file per test and process: ctest runs the tests side by side.
        m_leaf = std::string("model_file_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                 std::to_string(::getpid());
        m_path = ::testing::TempDir() + m_leaf + ".prt";
        // A file left by an interrupted run with the same process number would otherwise be in the
        // way of the new part.
        std::remove(m_path.c_str());
        m_part = PART_create_part(m_path.c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
    }
    void TearDown() override {
        PART_close_all();
        std::remove(m_path.c_str());
    }
    // The leaf is the file's name without directory and extension, the form in which a test asks
    // the session for the part.
    std::string m_leaf, m_path;
    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
};

// Twelve significant digits are enough to show a real change while hiding noise in the last bits:
// 0.1 + 0.2 and 0.3 both print as 0.3.
std::string Num(double v) {
    std::ostringstream s;
    s << std::setprecision(12) << v;
    return s.str();
}

// The stored values of an object, one line per attribute. A reference is
// written as the rank of its object among the partition's objects (a load
// gives new tags in the same order); a kernel tag only as there or not, its
// entity being compared by geometry.
std::string Values(const OM::Object* o, const std::map<tag_t, int>& rank) {
    // The encoded bytes carry no names or kinds, so the schema leads the reading. Attributes must
    // be taken in schema order, each with its exact size.
    OM::Storage::ClassSchema schema = OM::Storage::DescribeStoredClass(o->GetClassId());
    std::string bytes;
    OM::Storage::EncodeObject(o, bytes);
    std::ostringstream out;
    out << schema.name << "\n";
    std::size_t at = 0;
    bool ok = true;
    // Reads the next n bytes into v. Once a read would pass the end, ok stays false, nothing more
    // is copied and v keeps the value it was given, while the position still moves on so that the
    // final check fails.
    auto take = [&](void* v, std::size_t n) {
        ok = ok && at + n <= bytes.size();
        if (ok) std::memcpy(v, bytes.data() + at, n);
        at += n;
    };
    for (const OM::Storage::AttributeSchema& a : schema.attributes) {
        // The low 16 bits hold the kind of value, the high 16 bits the shape. A type code of
        // 0x00030004 would be kind 4 in shape 3, which is three values in a row.
        unsigned int kind = a.typeCode & 0xFFFFu, shape = a.typeCode >> 16;
        out << "  " << a.name << " =";
        std::int32_t n = 1;
        // A list stores its count ahead of its values. A fixed array has no count in the bytes,
        // because its shape is the count, and shape 0 is a single value.
        if (shape == OM::OM_SHAPE_LIST) {
            take(&n, sizeof n);
            out << " [" << n << "]";
        } else if (shape >= 3) {
            n = static_cast<std::int32_t>(shape);
        } else if (shape != 0) {
            ADD_FAILURE() << schema.name << "." << a.name << " has a shape this reader does not know";
            return out.str();
        }
        // Testing ok here ends the loop as soon as the bytes run out, so a wrong count cannot keep
        // it going. An empty list writes just its [0].
        for (std::int32_t i = 0; i < n && ok; ++i) {
            switch (kind) {
                case OM::OM_TYPE_LOGICAL: {
                    std::uint8_t v = 0;
                    take(&v, 1);
                    out << (v ? " true" : " false");
                    break;
                }
                case OM::OM_TYPE_INTEGER: {
                    std::int32_t v = 0;
                    take(&v, 4);
                    out << " " << v;
                    break;
                }
                case OM::OM_TYPE_KI_TAG: {
                    std::int32_t v = 0;
                    take(&v, 4);
                    out << (v ? " kernel" : " none");
                    break;
                }
                case OM::OM_TYPE_REAL: {
                    double v = 0;
                    take(&v, 8);
                    out << " " << Num(v);
                    break;
                }
                case OM::OM_TYPE_TAG:
                case OM::OM_TYPE_OBJECT: {
                    tag_t t = NULL_TAG;
                    take(&t, 4);
                    auto r = rank.find(t);
                    // A tag that is set but not in the partition is written as "elsewhere", since
                    // its number may differ after a load and would make equal models look
                    // different.
                    out << (t == NULL_TAG ? " none" : r == rank.end() ? " elsewhere" : " #" + std::to_string(r->second));
                    break;
                }
                case OM::OM_TYPE_STRING:
                case OM::OM_TYPE_TEXT: {
                    std::uint32_t len = 0;
                    take(&len, 4);
                    // The largest length marks a null string and has no characters after it. An
                    // empty string has length 0 and prints as two quotes, so the two stay
                    // distinct.
                    if (len == UINT32_MAX) {
                        out << " null";
                    } else {
                        // If the length itself could not be read, the string stays empty and the
                        // next take copies nothing.
                        std::string s(ok ? len : 0, '\0');
                        take(&s[0], len);
                        out << " \"" << s << "\"";
                    }
                    break;
                }
                // An unknown kind takes no bytes, so what follows it would be read from the wrong
                // place. The failure recorded here names the attribute that began it.
                default: ADD_FAILURE() << schema.name << "." << a.name << " has a kind this reader does not know";
            }
        }
        out << "\n";
    }
    // Catches both ways to disagree: ok is false when the attributes wanted more bytes than there
    // are, and the position falls short of the end when bytes are left over.
    EXPECT_TRUE(ok && at == bytes.size()) << schema.name << ": the stored values do not match the attributes";
    return out.str();
}

// Writes the entity's attributes in the order the kernel lists them, each as its definition's name
// and its field values. The order is part of the text, so attributes that come back rearranged
// count as a difference.
std::string Attributes(tag_t entity) {
    std::ostringstream out;
    int n = 0;
    tag_t* attribs = nullptr;
    QG_ENTITY_ask_attribs(entity, NULL_TAG, &n, &attribs);
    for (int i = 0; i < n; ++i) {
        tag_t def = NULL_TAG;
        QG_ATTRIB_ask_attdef(attribs[i], &def);
        char* name = nullptr;
        int cls = 0, nOwners = 0, nFields = 0;
        int *owners = nullptr, *fields = nullptr;
        QG_ATTDEF_ask(def, &name, &cls, &nOwners, &owners, &nFields, &fields);
        out << " " << name << "(";
        for (int f = 0; f < nFields; ++f) {
            int count = 0;
            // The definition's field kinds choose the call that reads each field. Kinds other than
            // integer, string and vector are read as doubles.
            if (fields[f] == QG_ATTRIB_field_integer) {
                int* v = nullptr;
                QG_ATTRIB_ask_ints(attribs[i], f, &count, &v);
                for (int k = 0; k < count; ++k) out << " " << v[k];
                SM_free(v);
            } else if (fields[f] == QG_ATTRIB_field_string) {
                char* s = nullptr;
                QG_ATTRIB_ask_string(attribs[i], f, &s);
                out << " \"" << (s ? s : "") << "\"";
                SM_free(s);
            } else {
                double* v = nullptr;
                if (fields[f] == QG_ATTRIB_field_vector) {
                    QG_ATTRIB_ask_vectors(attribs[i], f, &count, &v);
                    // The count is of vectors, each holding three doubles, so two vectors print
                    // six numbers.
                    count *= 3;
                } else {
                    QG_ATTRIB_ask_doubles(attribs[i], f, &count, &v);
                }
                for (int k = 0; k < count; ++k) out << " " << Num(v[k]);
                SM_free(v);
            }
        }
        out << " )";
        // The name and the two arrays belong to the caller, like the values read above, and are
        // released once for every attribute.
        SM_free(name);
        SM_free(owners);
        SM_free(fields);
    }
    SM_free(attribs);
    return out.str();
}

// A body's type, volume or area, periphery, box and attributes, and each
// face's area and attributes in kernel order.
std::string BodyGeometry(tag_t body) {
    // Faces are written in the order the kernel gives them, so a body of the same shape whose
    // faces came back in another order reads as different.
    std::ostringstream out;
    int type = 0;
    QG_BODY_ask_type(body, &type);
    double amount = 0, periphery = 0;
    QG_TOPOL_eval_mass_props(1, &body, 0.9, nullptr, &amount, nullptr, nullptr, nullptr, &periphery);
    QG_BOX_t box;
    QG_TOPOL_find_box(body, &box);
    out << "body type " << type << " amount " << Num(amount) << " periphery " << Num(periphery) << " box";
    for (double c : box.coord) out << " " << Num(c);
    out << Attributes(body) << "\n";
    for (tag_t f : kt::Faces(body)) {
        double area = 0;
        QG_TOPOL_eval_mass_props(1, &f, 0.9, nullptr, &area, nullptr, nullptr, nullptr, nullptr);
        out << "  face " << Num(area) << Attributes(f) << "\n";
    }
    return out.str();
}

// Positions of a curve object's kernel curve along its interval.
std::string CurveGeometry(tag_t curve) {
    tag_t kernel = CURVE_ask_kernel_curve(curve);
    // A missing kernel curve becomes text instead of a failure here, so losing it in a reload
    // shows as a difference between the two models.
    if (!kernel) return "no kernel curve\n";
    double interval[2];
    CURVE_ask_interval(curve, interval);
    int cls = 0;
    QG_ENTITY_ask_class(kernel, &cls);
    std::ostringstream out;
    out << "curve class " << cls;
    // Five points at 0, 1/4, 1/2, 3/4 and 1 of the interval, both ends included. For a half circle
    // over 0 to pi these lie at 0, 45, 90, 135 and 180 degrees, so a changed interval shows as
    // well as a changed curve.
    for (int i = 0; i <= 4; ++i) {
        double p[3];
        QG_CURVE_eval(kernel, interval[0] + (interval[1] - interval[0]) * i / 4, 0, p);
        out << " (" << Num(p[0]) << " " << Num(p[1]) << " " << Num(p[2]) << ")";
    }
    return out.str() + "\n";
}

// Everything of the part that a reload must give back, object by object in
// tag order: stored values, and the geometry of bodies, curves and
// flattenings.
std::vector<std::string> Model(PART_part* part) {
    // The result is plain text that holds no pointer into the part, so it can be compared after
    // the part is closed.
    std::vector<OM::Object*> objects = OM::OM_ask_partition_objects(PART_ask_partition(part));
    std::map<tag_t, int> rank;
    // All ranks are given before any values are written, so a reference to an object later in the
    // list finds its number too. The first object gets rank 0.
    for (OM::Object* o : objects) rank.emplace(OM_ask_object_tag(o), static_cast<int>(rank.size()));
    std::vector<std::string> model;
    for (OM::Object* o : objects) {
        tag_t t = OM_ask_object_tag(o);
        std::string entry = Values(o, rank);
        // A body object without a kernel body contributes its stored values alone.
        if (OM::IsSubClass(o->GetClassId(), Solid::BodyClassId) && SOLID_ask_kernel_body(t))
            entry += BodyGeometry(SOLID_ask_kernel_body(t));
        if (CURVE_is_curve(t)) entry += CurveGeometry(t);
        if (FLAT_is_flattening(t))
            for (tag_t b : FLAT_ask_bodies(t)) entry += BodyGeometry(b);
        model.push_back(entry);
    }
    return model;
}

// Definitions are found by name first and created only if missing. One that exists is returned as
// it is, without comparing its owner class or field kind with those asked for.
tag_t Definition(const char* name, int owner, int field) {
    tag_t d = NULL_TAG;
    QG_ATTDEF_find(name, &d);
    if (d) return d;
    QG_ATTDEF_sf_t sf = {name, QG_ATTDEF_class_01, 1, &owner, 1, &field, nullptr};
    QG_ATTDEF_create(&sf, &d);
    return d;
}

// Puts one integer in field 0, so the definition's first field must be of the integer kind.
void Label(tag_t entity, tag_t def, int value) {
    tag_t a = NULL_TAG;
    QG_ATTRIB_create_empty(entity, def, &a);
    QG_ATTRIB_set_ints(a, 0, 1, &value);
}

// A cubic with four vertices. The knots 0 and 1, four times each, make the 4 + 3 + 1 = 8 knots it
// needs and let it start at the first vertex and end at the last, so its range is 0 to 1.
tag_t MakeBCurve() {
    double vertices[12] = {0, 0, 0, 0.03, 0.02, 0, 0.06, -0.01, 0.01, 0.09, 0, 0.02};
    int mult[2] = {4, 4};
    double knots[2] = {0, 1};
    QG_BCURVE_sf_t sf = {3, 4, 3, false, vertices, QG_BCURVE_form_arbitrary, 2, mult, knots, QG_knot_unset,
                         false, false, false};
    tag_t c = NULL_TAG;
    QG_BCURVE_create(&sf, &c);
    return c;
}

// Returns 0 when the call throws nothing, and then leaves the text untouched. Exceptions of other
// types pass through and fail the test.
int CodeAndText(const std::function<void()>& call, std::string* text) {
    try {
        call();
    } catch (Error::Exception& e) {
        *text = e.askText();
        return e.askCode();
    }
    return 0;
}

// Builds one object of each sort the file must keep, takes the model as text, then saves, closes
// and opens the part and compares the text object by object. Questions to the services follow, for
// what the text does not cover.
TEST_F(ModelFile, ASavedPartOpensAsTheSameModel) {
    FEATURE_RECORD* block = Fx::MakeBlock(m_cm, "100");
    tag_t body = FREC_ask_body(block);
    tag_t kernel = FREC_ask_kernel_body(block);
    tag_t side = Definition("TEST/PLATE_SIDE", QG_CLASS_face, QG_ATTRIB_field_integer);
    // Opposite faces have the same area, so the different values 1 and 2 are what would show them
    // exchanged.
    Label(kt::FaceFacing(kernel, 0, 0, 1), side, 1);
    Label(kt::FaceFacing(kernel, 0, 0, -1), side, 2);
    Label(kt::Edges(kernel)[3], Definition("TEST/SEAM", QG_CLASS_edge, QG_ATTRIB_field_integer), 7);

    std::vector<tag_t> faces = BODY_ask_faces(body);
    ASSERT_EQ(faces.size(), 6u);
    DISPLAY_set_color(body, 186);
    // The face gets a colour other than its body's, so that reading both back shows they were kept
    // apart.
    DISPLAY_set_color(faces[2], 36);

    double a[3] = {0, 0, 0}, b[3] = {100, 50, 0};
    tag_t line = CURVE_create_line(a, b);
    DISPLAY_set_color(line, 7);
    es_dcurve_create_link_rec(line, OM_ask_object_tag(block));
    // Kernel lengths are in metres while the curve calls above take millimetres: this circle has
    // its centre at (50, 50, 100) mm and a radius of 20 mm.
    QG_AXIS2_sf_t frame = {{0.05, 0.05, 0.1}, {0, 0, 1}, {1, 0, 0}};
    tag_t circle = NULL_TAG;
    QG_CIRCLE_create(&frame, 0.02, &circle);
    // Half a turn, so the stored interval matters: a circle reloaded with its full range would
    // give other points.
    double half[2] = {0, kPi};
    CURVE_create_from_kernel(circle, half);
    double whole[2] = {0, 1};
    CURVE_create_from_kernel(MakeBCurve(), whole);
    // A section whose element was chained from the line.
    SC_section_add_chained_rule(SC_create_section(), {line}, {line}, 1e-8, 1e-8, 1e-10, nullptr);

    FLAT_parms_s parms;
    parms.thickness = 12;
    parms.yield_stress = 235;
    parms.poisson_ratio = 0.3;
    parms.angular_tolerance = 0.5;
    parms.remove_holes = true;
    double start[3] = {50, 50, 0};
    tag_t bottom = kt::FaceFacing(kernel, 0, 0, -1);
    // Two faces at right angles to each other, which flatten into one body. That is the count
    // asked of the reloaded flattening.
    FLAT_create_flattening({bottom, kt::FaceFacing(kernel, 1, 0, 0)}, bottom, start, start, parms);

    // Must be taken while the part is open, since the objects it describes go with the part.
    std::vector<std::string> before = Model(m_part);
    std::vector<tag_t> kernelCurves;
    for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(m_part)))
        if (tag_t k = CURVE_ask_kernel_curve(OM_ask_object_tag(o))) kernelCurves.push_back(k);
    // The line, the half circle and the B-curve. Every object was asked for a kernel curve, so the
    // others must have answered null.
    ASSERT_EQ(kernelCurves.size(), 3u);
    PART_save(m_part);
    PART_close(m_part);
    // As in a new session, nothing of the closed part's kernel curves is left
    // for the reloaded curves to find.
    QG_ENTITY_delete(static_cast<int>(kernelCurves.size()), kernelCurves.data());
    PART_part* again = PART_open(m_path.c_str());
    std::vector<std::string> after = Model(again);
    // An assertion, because the loop below uses the same index in both lists.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << "object " << i;

    // What the services answer for the reloaded objects.
    FEATURE_RECORD* loaded = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(again)).at(0);
    tag_t loadedBody = FREC_ask_body(loaded);
    EXPECT_EQ(DISPLAY_ask_color(loadedBody), 186);
    // Index 2 is the face coloured before the save, so this also relies on the faces coming back
    // in their old order.
    EXPECT_EQ(DISPLAY_ask_color(BODY_ask_faces(loadedBody).at(2)), 36);
    std::vector<tag_t> linked = FREC_ask_dependent_curves(loaded);
    ASSERT_EQ(linked.size(), 1u);
    EXPECT_TRUE(CURVE_is_curve(linked[0]));
    EXPECT_EQ(DISPLAY_ask_color(linked[0]), 7);
    // Counting keeps the loop from passing without having met a single curve or flattening.
    int curves = 0, flattenings = 0;
    for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(again))) {
        tag_t t = OM_ask_object_tag(o);
        if (CURVE_is_curve(t)) {
            ++curves;
            EXPECT_NE(CURVE_ask_kernel_curve(t), NULL_TAG);
        }
        if (FLAT_is_flattening(t)) {
            ++flattenings;
            EXPECT_EQ(FLAT_ask_bodies(t).size(), 1u);
            EXPECT_DOUBLE_EQ(FLAT_ask_parms(t).yield_stress, 235);
            EXPECT_TRUE(FLAT_ask_parms(t).remove_holes);
        }
    }
    EXPECT_EQ(curves, 3);
    EXPECT_EQ(flattenings, 1);
}

// The same edit is made twice: once to be undone, and once to be saved and found again after an
// open.
TEST_F(ModelFile, ACurveEditedInPlaceKeepsItsTagAndIsUndoneAndSavedWithItsNewGeometry) {
    double o[3] = {0, 0, 0}, x[3] = {100, 0, 0}, y[3] = {0, 50, 0};
    tag_t line = CURVE_create_line(o, x), other = CURVE_create_line(o, y);
    const std::string before = CurveGeometry(line), target = CurveGeometry(other);
    // If both lines had the same geometry, the checks after the edit would pass without any edit.
    ASSERT_NE(before, target);
    // The mark must come before the edit, as undoing goes back to the state at the mark.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "edit curve");
    CURVE_edit_geometry(line, other);
    EXPECT_EQ(CurveGeometry(line), target);
    EXPECT_NE(CURVE_ask_kernel_curve(line), CURVE_ask_kernel_curve(other)) << "a copy, not the other's own";
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    EXPECT_EQ(CurveGeometry(line), before) << "undone";

    // The undo took the first edit away, so it is made again for the file to hold it.
    CURVE_edit_geometry(line, other);
    PART_save(m_part);
    PART_close(m_part);
    PART_part* again = PART_open(m_path.c_str());
    std::vector<tag_t> curves;
    for (OM::Object* obj : OM::OM_ask_partition_objects(PART_ask_partition(again))) {
        tag_t t = OM_ask_object_tag(obj);
        if (!CURVE_is_curve(t)) continue;
        curves.push_back(t);
        EXPECT_EQ(CurveGeometry(t), target) << "both curves reopen with the edited geometry";
    }
    ASSERT_EQ(curves.size(), 2u);
    // The part's own tag is a valid object but no curve, and is refused as the curve to edit.
    EXPECT_EQ(CodeOf([&] { CURVE_edit_geometry(OM_ask_object_tag(again), curves[0]); }), MODL_ERR_NOT_A_CURVE);
}

// Changes the first stored value `from` in the kernel blob of the object of
// the tag to `to`, through SQLite, in a file made one of format 2; false when
// the value is not there.
bool ChangeStoredValue(const std::string& path, tag_t object, double from, double to) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    std::string blob;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT extra FROM objects WHERE tag = ?", -1, &s, nullptr);
    sqlite3_bind_int64(s, 1, object);
    // The column's memory is valid only until the statement is stepped or finalized, so the bytes
    // are copied out first.
    if (sqlite3_step(s) == SQLITE_ROW)
        blob.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)),
                    static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    sqlite3_finalize(s);
    // The search is for the eight bytes of the double as they lie in memory, so the value must
    // match to the last bit.
    std::string pattern(reinterpret_cast<const char*>(&from), sizeof from);
    std::size_t at = blob.find(pattern);
    bool found = at != std::string::npos;
    if (found) {
        // The new value has the same eight bytes in length, so the rest of the blob keeps its
        // place and only this number differs.
        std::memcpy(&blob[at], &to, sizeof to);
        sqlite3_prepare_v2(db, "UPDATE objects SET extra = ? WHERE tag = ?", -1, &s, nullptr);
        // With SQLITE_STATIC, SQLite does not copy the bytes. The string must stay unchanged until
        // the statement is finalized.
        sqlite3_bind_blob(s, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
        sqlite3_bind_int64(s, 2, object);
        found = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
        // A file of format 2 keeps no digests of its tables, so that the
        // change reaches the check of the kernel data itself.
        found = found && sqlite3_exec(db,
                                      "DELETE FROM meta WHERE key LIKE 'digest_%';"
                                      "UPDATE meta SET value = '2' WHERE key = 'format_version';",
                                      nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return found;
}

TEST_F(ModelFile, AChangedCoordinateRefusesTheFileAndLeavesNothingOfIt) {
    // A curve and a body come before the changed body, so that the refusal
    // has kernel entities of the file to take back.
    double a[3] = {0, 0, 0}, b[3] = {100, 50, 0};
    CURVE_create_line(a, b);
    Fx::MakeBlock(m_cm, "100");
    // The tag is remembered because the file stores objects under it, both for the query that
    // finds the blob and for the error text checked below.
    tag_t changed = FREC_ask_body(Fx::MakeBlock(m_cm, "50"));
    PART_save(m_part);
    PART_close(m_part);
    ASSERT_TRUE(ChangeStoredValue(m_path, changed, 0.05, 0.0501)) << "the block's corner is stored as 0.05";

    // Counted after the part is closed and before the open, so any object the refused load leaves
    // behind raises the number.
    std::size_t objects = OM::OM_ask_live_object_count();
    tag_t probe = NULL_TAG, probeAfter = NULL_TAG;
    double origin[3] = {0, 0, 0};
    // Two points made before and after the load bracket the kernel tags it used. With tags handed
    // out in rising order, whatever the load created lies between them and must no longer be
    // alive.
    QG_POINT_create(origin, &probe);
    std::string text;
    EXPECT_EQ(CodeAndText([&] { PART_open(m_path.c_str()); }, &text), PART_ERR_DAMAGED);
    EXPECT_NE(text.find(m_path), std::string::npos) << text;
    // The text must name the file, the object and the reason, so that a user can tell which part
    // of the model is damaged.
    EXPECT_NE(text.find("object " + std::to_string(changed) + " of class Vemo::Solid::Body"), std::string::npos)
        << text;
    EXPECT_NE(text.find("checksum"), std::string::npos) << text;

    EXPECT_EQ(OM::OM_ask_live_object_count(), objects);
    EXPECT_EQ(PART_ask_part_of_name(m_leaf.c_str()), nullptr);
    QG_POINT_create(origin, &probeAfter);
    for (tag_t t = probe + 1; t < probeAfter; ++t) EXPECT_FALSE(kt::Alive(t)) << "kernel entity " << t;
    // The points belong to no part, so closing parts would not be expected to remove them, and the
    // test deletes them itself.
    tag_t probes[2] = {probe, probeAfter};
    QG_ENTITY_delete(2, probes);
}

// A file that cannot be opened gives an empty string.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that closes at the end of the statement, so the bytes are written out
// before the next open reads them.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The part attributes a file keeps, as text.
std::string PartAttributes(const std::string& path) {
    std::ostringstream out;
    for (const Attr::UserAttribute& a : PART_ask_part_attrs_in_file(path.c_str()))
        out << a.category.str() << "/" << a.title.str() << " " << a.value.GetType() << " " << a.value.GetString().str()
            << " " << Num(a.value.GetReal()) << " " << a.value.GetUnit().str() << "\n";
    return out.str();
}

// A file with one byte changed is refused, or reads as the very model it was
// saved from; the file itself is left as it is.
TEST_F(ModelFile, AChangedByteInAnyRecordRefusesThePartOrChangesNothing) {
    // The normal's z component is exactly 1.0, whose bytes can then be searched for in the file.
    double origin[3] = {0, 0, 500}, normal[3] = {0, 0, 1};
    ASSERT_NE(DPLANE_create(origin, normal), NULL_TAG);
    ASSERT_NE(EXP_create_exp(m_part->ask_tag(), "p42", "30", "deg"), nullptr);
    Attr::Value heel(2.5);
    heel.SetUnit(UString("deg"));
    Attr::SetUserAttribute(m_part->ask_tag(), "", "HEEL", heel);
    PART_save(m_part);
    // Closed before the bytes are read, so that they are those of a finished file.
    PART_close_all();
    const std::string saved = FileBytes(m_path);

    // The model of the file unchanged, opened from the same path.
    std::vector<std::string> model;
    std::string attributes;
    {
        // The reference is read from the saved file in the same way as the damaged copies, so a
        // difference found later comes from the changed byte.
        PART_part* p = PART_open(m_path.c_str());
        model = Model(p);
        PART_close_all();
        attributes = PartAttributes(m_path);
    }
    // Without the title in the reference text, comparing attributes later would prove nothing
    // about it.
    ASSERT_NE(attributes.find("HEEL"), std::string::npos);

    struct Target {
        const char* what;
        std::string bytes;  // every place the file holds them
    };
    const double one = 1.0;
    const Target targets[] = {
        {"a component of the datum plane's normal", std::string(reinterpret_cast<const char*>(&one), sizeof one)},
        {"the expression's name", "p42"},
        {"a unit", "deg"},
        {"a part attribute's title", "HEEL"},
    };
    // Writes a copy with one byte changed and reads it in two ways: as a whole part, and for its
    // part attributes alone. Each must refuse it or give the reference, and the result tells
    // whether either refused.
    auto check = [&](const std::string& what, std::size_t at, unsigned char mask, bool inRecord) {
        std::string damaged = saved;
        // Exclusive or with a mask that is not zero changes the byte whatever it was: 'p' (0x70)
        // with 0x04 becomes 't' (0x74).
        damaged[at] = static_cast<char>(damaged[at] ^ mask);
        WriteBytes(m_path, damaged);
        SCOPED_TRACE(what + " at " + std::to_string(at) + " xor " + std::to_string(mask));
        std::size_t live = OM::OM_ask_live_object_count();
        std::string text;
        std::vector<std::string> read;
        // The model is read inside the guarded call, so an error raised while reading the objects
        // counts as a refusal too.
        int code = CodeAndText([&] { read = Model(PART_open(m_path.c_str())); }, &text);
        // Closing comes before the count of live objects, and leaves the path free for the next
        // copy.
        PART_close_all();
        // A change inside a known record must be reported as damage. Elsewhere it may hit the
        // file's header, after which the file need not be recognised as a part at all.
        if (code) {
            if (inRecord)
                EXPECT_EQ(code, PART_ERR_DAMAGED) << text;
            else
                EXPECT_TRUE(code == PART_ERR_DAMAGED || code == PART_ERR_NOT_A_PART_FILE) << code << ": " << text;
            EXPECT_NE(text.find(m_path), std::string::npos) << text;
            EXPECT_EQ(OM::OM_ask_live_object_count(), live) << "a refused file left objects behind";
        } else {
            EXPECT_TRUE(read == model) << "the file loaded as another model";
        }
        std::string readAttributes;
        // Read even when the open was refused, since this way of reading must hold by itself.
        int attributeCode = CodeAndText([&] { readAttributes = PartAttributes(m_path); }, &text);
        PART_close_all();
        if (attributeCode)
            EXPECT_TRUE(attributeCode == PART_ERR_DAMAGED || attributeCode == PART_ERR_NOT_A_PART_FILE) << text;
        else
            EXPECT_EQ(readAttributes, attributes) << "the part attributes read as others";
        // Compared with the damaged copy, not the saved one: neither reading may repair or rewrite
        // the file.
        EXPECT_TRUE(FileBytes(m_path) == damaged) << "the load changed the file";
        return code != 0 || attributeCode != 0;
    };
    for (const Target& t : targets) {
        // The first few places are enough: each is a record of its own kind.
        std::size_t found = 0;
        for (std::size_t at = saved.find(t.bytes); at != std::string::npos && found < 4;
             at = saved.find(t.bytes, at + 1)) {
            // At most four places for each target. For the eight bytes of the double that makes up
            // to 4 * 8 * 3 = 96 changed files, as every byte gets each of three masks.
            ++found;
            for (std::size_t k = 0; k < t.bytes.size(); ++k)
                for (unsigned char mask : {0x01, 0x04, 0x80}) {
                    // Either way of reading may be the one to refuse, but here an unchanged result
                    // is not enough, unlike the sweep over the whole file, where a byte in free
                    // space may go unnoticed.
                    bool refused = check(t.what, at + k, mask, true);
                    EXPECT_TRUE(refused) << "a changed record was taken as it is";
                }
        }
        // If the bytes were not found, the loop would have checked nothing and still passed.
        EXPECT_GT(found, 0u) << t.what << " is not in the file";
    }
    // Bytes anywhere in the file: SQLite's own pages, free space, the header.
    for (std::size_t at = 0; at < saved.size(); at += 157) check("any byte", at, 0x10, false);
    // The last check leaves its damaged copy on disk, so the good bytes are put back.
    WriteBytes(m_path, saved);
}

}  // namespace part_model_file_test
