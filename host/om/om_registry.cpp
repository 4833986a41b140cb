// Class registration: class and attribute records, superclass resolution by
// name, class identifiers and class constructors.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <map>
#include <cstdlib>
#include <memory>
#include <new>
#include <unordered_map>

#include "om_internal.h"
#include "vemo/om_class_records.h"
#include "vemo/om_library.h"
#include "vemo/error.h"

namespace Vemo {
namespace Memory {

// malloc(0) may return null, which operator new below would take for a failure; asking for one
// byte instead keeps null meaning that memory ran out.
void* CppMemory::allocate(std::size_t size) { return std::malloc(size ? size : 1); }
void CppMemory::deallocate(void* block) { std::free(block); }

}  // namespace Memory

namespace OM {

namespace {

// The tables share the ClassInfo pointers; a record belongs to the ClassRegistrant that made it,
// whose destructor takes it out of byId, the name maps, waiting and pendingConstructors before
// deleting it.
struct ClassRegistry {
    // Indexed by identifier. A class that unregisters leaves a null slot, and new identifiers come
    // from the size of the vector, so an old identifier is not given to another class and loops
    // over byId must skip nulls.
    std::vector<ClassInfo*> byId{nullptr};  // identifier 0 is never given
    std::unordered_map<std::string, ClassInfo*> byName;
    // Classes whose superclass chain is not registered yet, by the name of
    // the superclass they wait for.
    std::unordered_multimap<std::string, ClassInfo*> waiting;
    // Queue of complete classes whose constructor is still to run. A class can stand in it twice;
    // RunPendingClassConstructors skips the second entry.
    std::vector<ClassInfo*> pendingConstructors;
    std::vector<ClassRegistrant*> hostRegistrants;  // the host's own classes, never unregistered
    // Classes whose name another library registered first, by name: each is
    // a class of its own, reached through its library only.
    std::unordered_multimap<std::string, ClassInfo*> secondByName;
    // Libraries whose classes are never saved.
    std::vector<const void*> unsavedLibraries;
    // Moves whenever a class registers or unregisters (the only times a
    // class's place in the hierarchy changes), so that lists of subclasses
    // can be kept.
    std::uint64_t serial = 0;
    // Lists by class identifier, each with the serial it was built at; a list whose serial differs
    // from the registry's is stale.
    std::unordered_map<int, std::pair<std::uint64_t, std::vector<int>>> subclasses;
};

void RegisterHostClasses();

// Built on first use, so that registrants of other libraries' static
// initialisers find it whatever the order of initialisation; never destroyed,
// since exit actions of unloading libraries still unregister through it.
ClassRegistry& classRegistry() {
    // A plain pointer, not a static object built by an initialiser: RegisterHostClasses comes back
    // into this function, and re-entering the initialisation of a local static is undefined.
    static ClassRegistry* r = nullptr;
    if (!r) {
        // r must be set before the host classes register, because each ClassRegistrant calls
        // classRegistry() again and has to find the registry there. The errors come first since
        // registration can raise them.
        r = new ClassRegistry;
        RegisterOmErrors();
        RegisterHostClasses();
    }
    return *r;
}

// Size of one element in bytes, not of the whole member. Zero means an unknown kind, which
// readRecord refuses, so a new kind must be added here before any class can use it.
std::size_t elementSizeOf(unsigned int kind) {
    switch (kind) {
        case OM_TYPE_LOGICAL: return sizeof(bool);
        case OM_TYPE_INTEGER: return sizeof(int);
        case OM_TYPE_OBJECT: return sizeof(Object*);
        case OM_TYPE_REAL: return sizeof(double);
        case OM_TYPE_TAG: return sizeof(tag_t);
        case OM_TYPE_STRING: return sizeof(String);
        case OM_TYPE_POINTER: return sizeof(void*);
        case OM_TYPE_TEXT: return sizeof(Utf8String);
        case OM_TYPE_KI_TAG: return sizeof(int);
        default: return 0;
    }
}

// Reads the identifiers of the host's list classes, which are set by the time a library's records
// are read because classRegistry() registers those classes on first use. OM_TYPE_POINTER has no
// list class, and readRecord refuses such lists.
int listClassFor(unsigned int kind) {
    switch (kind) {
        case OM_TYPE_LOGICAL: return BoolVlaClassId;
        case OM_TYPE_INTEGER: return IntVlaClassId;
        case OM_TYPE_OBJECT: return PointerVlaClassId;
        case OM_TYPE_REAL: return DoubleVlaClassId;
        case OM_TYPE_TAG: return TagVlaClassId;
        case OM_TYPE_STRING: return StringVlaClassId;
        case OM_TYPE_TEXT: return Utf8StringVlaClassId;
        case OM_TYPE_KI_TAG: return KiTagVlaClassId;
        default: return 0;
    }
}

// The loaded object (library or program) that holds an address: its link
// map, which stays the same for the life of the load.
const void* omLibraryOf(const void* address, std::string* file = nullptr) {
    Dl_info info{};
    struct link_map* map = nullptr;
    // dladdr1 returns zero when no loaded object holds the address. The result is then null and
    // *file is left as it was.
    if (!address || !dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return nullptr;
    if (file) *file = info.dli_fname ? info.dli_fname : "";
    return map;
}

// The class a library means by a name: its own registration of the name,
// else the first one.
ClassInfo* omClassOfLibrary(ClassRegistry& reg, const std::string& name, const void* library) {
    // The library's own second registration has to be looked for first, since byName would answer
    // with the first class of that name. The fallback may belong to another library, so callers
    // that need the library's own class compare c->library afterwards.
    auto range = reg.secondByName.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second->library == library) return it->second;
    auto first = reg.byName.find(name);
    return first == reg.byName.end() ? nullptr : first->second;
}

// Reads one attribute record; raises with the class and attribute named when
// the record cannot be used.
void readRecord(ClassInfo* c, const ClassAttributeStruct& r, AttributeInfo& a) {
    const char* attrName = r.name ? r.name : "(unnamed)";
    // The checks below rely on bad() not coming back: after a failed check the code goes on to
    // read the very pointer it found null, such as dims or values.
    auto bad = [&](const char* why) {
        RaiseOm(OM_ERR_REGISTRATION, "Attribute %s of class %s cannot be registered: %s", attrName, c->name.c_str(),
                why);
    };
    if (!r.name || !*r.name) bad("it has no name");
    // Compares the addresses of the identifier variables, not their values; the class has no
    // identifier yet at this point.
    if (r.classId != c->idSlot) bad("its record names another class identifier");
    if (!r.attributeId) bad("it has no attribute identifier");
    a.record = &r;
    a.owner = c;
    a.id = r.attributeId;
    a.name = r.name;
    a.version = static_cast<unsigned int>(r.version);
    a.typeFlags = static_cast<unsigned int>(r.typeFlags);
    a.typeCode = static_cast<unsigned int>(r.typeCode);
    // The low 16 bits give the element kind and the high 16 bits the shape: a type code of
    // 0x00050000 plus a kind gives shape 5, a fixed array of five elements of that kind.
    a.kind = a.typeCode & 0xFFFFu;
    a.shape = a.typeCode >> 16;
    a.offset = r.offset;
    a.elementSize = elementSizeOf(a.kind);
    if (!a.elementSize) bad("its type code has an unknown element kind");
    a.twoWay = (a.typeFlags & OM_ATTR_TWO_WAY) != 0;
    a.subObject = (a.typeFlags & OM_ATTR_SUB_OBJECT) != 0;
    if (a.subObject && a.kind != OM_TYPE_OBJECT) bad("only object references can own sub-objects");

    if (a.shape == 0) {
        a.elements = 1;
    } else if (a.shape == OM_SHAPE_LIST) {
        if (a.kind == OM_TYPE_POINTER) bad("opaque pointers cannot form lists");
        a.list = true;
        // A list has no fixed element count; its elements live in an object of the class
        // listClassId names.
        a.elements = 0;
    } else if (a.shape == OM_SHAPE_REAL_ARRAY) {
        if (a.kind != OM_TYPE_REAL) bad("only reals form real arrays");
        if (!r.dims) bad("a real array needs its dims record");
        // dims holds rows, then columns. {4, 3} gives a fixed array of 12 reals; {-1, 3} gives a
        // list of points of three reals each; any other row count below 1 is refused.
        a.rows = r.dims[0];
        a.columns = r.dims[1];
        if (a.columns < 1) bad("the dims record has no columns");
        if (a.rows == -1) {
            if (a.columns != 2 && a.columns != 3) bad("a variable real array holds points of two or three reals");
            a.list = true;
            a.elements = 0;
            a.pointDimension = a.columns;
        } else if (a.rows >= 1) {
            a.elements = a.rows * a.columns;
        } else {
            bad("the dims record has no rows");
        }
    } else if (a.shape >= 3 && a.shape <= 64) {
        // Here the shape is itself the length, so shape 16 means 16 elements. This branch must
        // stay after the named shapes, which are tested by value first.
        if (a.isString() || a.kind == OM_TYPE_POINTER || a.kind == OM_TYPE_OBJECT)
            bad("fixed arrays hold logicals, integers, reals or tags");
        a.elements = static_cast<int>(a.shape);
    } else {
        bad("its type code has an unknown shape");
    }
    // Comes after the shape is settled because a real array with -1 rows also becomes a list; its
    // kind is real, so it gets the DoubleVla class.
    if (a.list) a.listClassId = listClassFor(a.kind);

    // The high part counts the referenced class names and the low 16 bits say which values are
    // given: 0x00020001 means two names and value bit 1.
    unsigned int names = static_cast<unsigned int>(r.valueBits >> 16);
    unsigned int bits = static_cast<unsigned int>(r.valueBits & 0xFFFFu);
    if (names) {
        if (!r.referencedClasses) bad("its referenced class names are missing");
        for (unsigned int i = 0; i < names; ++i) {
            if (!r.referencedClasses[i]) bad("a referenced class name is null");
            // The names are copied and not looked up, so a record may name classes that register
            // later.
            a.referencedClasses.emplace_back(r.referencedClasses[i]);
        }
    }
    if (bits) {
        if (!r.values) bad("its value record is missing");
        if (a.list) bad("lists have no value record");
        a.hasDefault = bits & OM_VALUE_DEFAULT;
        a.hasMinimum = bits & OM_VALUE_MINIMUM;
        a.hasMaximum = bits & OM_VALUE_MAXIMUM;
        if (a.kind == OM_TYPE_REAL) {
            // The slots are fixed as default, minimum, maximum, and all three are read whichever
            // bits are set, so a record with only a maximum still needs three entries. The has
            // flags tell which of them count.
            auto v = static_cast<const double*>(r.values);
            a.realDefault = v[0], a.realMinimum = v[1], a.realMaximum = v[2];
        } else if (a.kind == OM_TYPE_INTEGER) {
            auto v = static_cast<const int*>(r.values);
            a.intDefault = v[0], a.intMinimum = v[1], a.intMaximum = v[2];
        } else if (a.kind == OM_TYPE_LOGICAL) {
            // A logical's value record is a single bool with no slots for limits, so any other bit
            // is refused before the read.
            if (bits != OM_VALUE_DEFAULT) bad("a logical has only a default");
            a.logicalDefault = *static_cast<const bool*>(r.values);
        } else {
            bad("only logicals, integers and reals have value records");
        }
    }
}

// Flattens the superclass chain into lists by kind of handling. The superclass's list is copied as
// it stands, so its plans must be rebuilt before those of its subclasses. The entries point into
// the own vectors of the classes in the chain, which must not be resized afterwards.
void buildPlans(ClassInfo* c) {
    c->all.clear();
    if (c->super) c->all = c->super->all;
    for (const AttributeInfo& a : c->own) c->all.push_back(&a);
    c->rawRanges.clear();
    c->strings.clear();
    c->lists.clear();
    c->tracked.clear();
    c->subObjects.clear();
    c->defaults.clear();
    for (const AttributeInfo* a : c->all) {
        // Single strings and string arrays are kept out of the raw ranges; a list of strings is
        // not, and goes into rawRanges as well as lists.
        if (!a->list && a->isString()) {
            c->strings.push_back(a);
        } else {
            // Ranges are half open and grow only when the next attribute starts exactly where the
            // last one ended. Members at 40 to 44 and 44 to 48 become one range 40 to 48; a
            // padding gap or an attribute out of offset order starts a new one.
            std::size_t begin = a->offset, end = a->offset + a->memberSize();
            if (!c->rawRanges.empty() && c->rawRanges.back().second == begin)
                c->rawRanges.back().second = end;
            else
                c->rawRanges.emplace_back(begin, end);
        }
        if (a->list) c->lists.push_back(a);
        if (a->tracked()) c->tracked.push_back(a);
        if (a->subObject) c->subObjects.push_back(a);
        if (a->hasDefault) c->defaults.push_back(a);
    }
}

// A concrete class must place every attribute of its chain inside its
// objects, after the object header, without overlaps; a generator or table
// fault shows here rather than as memory corruption.
std::string layoutProblem(const ClassInfo* c) {
    // Abstract classes have no objects of their own, and list classes lay out their own storage,
    // so neither is checked.
    if (c->isAbstract() || c->kind == ClassKind::List) return {};
    // A class may register without a size callback and still not carry the
    // abstract flag; it cannot be created all the same.
    if (!c->create || !c->sizeOf) return "it has no create or size callback";
    std::size_t size = c->sizeOf(nullptr);
    std::vector<std::pair<std::size_t, const AttributeInfo*>> spans;
    for (const AttributeInfo* a : c->all) {
        // The end may equal the size: an 8 byte member at offset 56 fits an object of 64 bytes, at
        // 60 it does not.
        if (a->offset < Internal::headerEnd() || a->offset + a->memberSize() > size)
            return "attribute " + a->name + " lies outside the object";
        spans.emplace_back(a->offset, a);
    }
    // Once sorted by offset, comparing neighbours is enough to find an overlap. A member at 40 to
    // 48 followed by one at 44 is refused, since 48 is greater than 44; one at 48 only touches it
    // and passes.
    std::sort(spans.begin(), spans.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (std::size_t i = 1; i < spans.size(); ++i) {
        const AttributeInfo* prev = spans[i - 1].second;
        if (prev->offset + prev->memberSize() > spans[i].first)
            return "attributes " + prev->name + " and " + spans[i].second->name + " overlap";
    }
    return {};
}

// Call it only when c->super is set to a complete class or c is a root: depth and plans are
// derived from the superclass. It then completes the classes that waited for c, and through them
// their own waiting subclasses.
void complete(ClassRegistry& reg, ClassInfo* c) {
    c->complete = true;
    c->depth = c->super ? c->super->depth + 1 : 0;
    buildPlans(c);
    // Queued before the subclasses are completed below, so within one call a superclass's
    // constructor runs ahead of those of its subclasses.
    if (c->constructor && !c->constructed) reg.pendingConstructors.push_back(c);
    auto range = reg.waiting.equal_range(c->name);
    // The subclasses are gathered first because the recursive calls erase from the same multimap,
    // and could erase the very element that range.second points to.
    std::vector<ClassInfo*> subs;
    for (auto it = range.first; it != range.second;) {
        // A class another library registered again serves only that
        // library's subclasses.
        if (c->secondRegistration && it->second->library != c->library) {
            ++it;
            continue;
        }
        subs.push_back(it->second);
        it = reg.waiting.erase(it);
    }
    for (ClassInfo* sub : subs) {
        sub->super = c;
        complete(reg, sub);
    }
}

// A library's class bound to the first class of its superclass's name
// before the library registered that name itself: it moves to its own
// library's class, and its subclasses' plans follow.
void omRebindToOwnSuper(ClassRegistry& reg, ClassInfo* super) {
    for (ClassInfo* other : reg.byId) {
        // Only classes of the same library that name this superclass and are bound to another one
        // move. Incomplete classes are passed over, as they are not bound to a working chain.
        if (!other || other == super || other->library != super->library || other->superName != super->name ||
            other->super == super || !other->complete)
            continue;
        other->super = super;
        // Each class is rebuilt when popped, before its subclasses are pushed, so every rebuild
        // reads a superclass whose depth and plans are already new.
        std::vector<ClassInfo*> stack{other};
        while (!stack.empty()) {
            ClassInfo* x = stack.back();
            stack.pop_back();
            x->depth = x->super ? x->super->depth + 1 : 0;
            // The inherited attributes may differ under the new superclass, so the earlier layout
            // verdict no longer holds and CheckInstantiable has to work it out again.
            x->layoutChecked = false;
            x->creatable = false;
            buildPlans(x);
            for (ClassInfo* y : reg.byId)
                if (y && y->super == x) stack.push_back(y);
        }
    }
}

void uncomplete(ClassRegistry& reg, ClassInfo* c) {
    // Subclasses of a class that unregisters wait for it again.
    for (ClassInfo* other : reg.byId) {
        if (other && other->super == c) {
            other->super = nullptr;
            std::vector<ClassInfo*> stack{other};
            while (!stack.empty()) {
                ClassInfo* x = stack.back();
                stack.pop_back();
                x->complete = false;
                x->layoutChecked = false;
                // CheckInstantiable returns at once for a creatable class, so leaving this set
                // would let objects be made on a chain that has lost a class.
                x->creatable = false;
                for (ClassInfo* y : reg.byId)
                    if (y && y->super == x) stack.push_back(y);
            }
            reg.waiting.emplace(c->name, other);
        }
    }
}

}  // namespace

AttributeId::AttributeId() : m_info(nullptr) {}

// Gives the class that declares the attribute, not a subclass that inherits it. It is 0 until that
// class registers and again after it unregisters.
int AttributeId::GetClassId() const { return m_info ? m_info->owner->id : 0; }

const char* AttributeId::GetName() const { return m_info ? m_info->name.c_str() : ""; }

// Every check that raises comes before the first change to the registry. After that the class gets
// its identifier, its attributes are bound, and it is either completed or left waiting for its
// superclass.
ClassRegistrant::ClassRegistrant(const char* name, unsigned int, const char* const*, int* classId,
                                 unsigned int version, unsigned int flags, unsigned int attributeCount,
                                 ClassAttributeStruct* attributes, const char* superclassName,
                                 const char* declaringClassName, unsigned int, const char* const*,
                                 unsigned int revision, CreateCallback create, SizeOfCallback sizeOf,
                                 AllocateCallback, DestroyCallback)
    : m_class(nullptr) {
    ClassRegistry& reg = classRegistry();
    if (!name || !*name) RaiseOm(OM_ERR_REGISTRATION, "A class without a name cannot be registered");
    if (!classId) RaiseOm(OM_ERR_REGISTRATION, "Class %s has no class identifier to write", name);
    // A name is one class per library: another library registering it again
    // gets a class of its own, which look-ups by name never answer.
    const void* library = omLibraryOf(classId);
    bool second = false;
    if (auto first = reg.byName.find(name); first != reg.byName.end()) {
        // When library A registers a name first, B gets a second class of its own; a further try
        // by A finds the first class and one by B finds its second, and both raise. An address in
        // no known library cannot be told apart, so any repeated name is refused.
        if (!library || omClassOfLibrary(reg, name, library)->library == library)
            RaiseOm(OM_ERR_REGISTRATION, "Class %s is already registered", name);
        second = true;
    }
    if (attributeCount && !attributes)
        RaiseOm(OM_ERR_REGISTRATION, "Class %s declares %u attributes without a table", name, attributeCount);

    auto c = std::make_unique<ClassInfo>();
    c->idSlot = classId;
    c->name = name;
    c->superName = superclassName ? superclassName : "";
    c->declaringName = declaringClassName ? declaringClassName : name;
    c->version = version;
    c->flags = flags;
    c->revision = revision;
    c->create = create;
    c->sizeOf = sizeOf;
    // Sized once and for good: the attribute identifiers and the plans keep the addresses of these
    // elements.
    c->own.resize(attributeCount);
    for (unsigned int i = 0; i < attributeCount; ++i) {
        readRecord(c.get(), attributes[i], c->own[i]);
        // Compares only within this class's table; a name that a superclass also declares is not
        // caught here.
        for (unsigned int j = 0; j < i; ++j)
            if (c->own[j].name == c->own[i].name)
                RaiseOm(OM_ERR_REGISTRATION, "Class %s declares attribute %s twice", name, c->own[i].name.c_str());
    }

    c->library = library;
    c->secondRegistration = second;
    // A class registered again beside the first is never saved: a part file
    // names classes, and the name means the first class.
    if (second || (library && std::find(reg.unsavedLibraries.begin(), reg.unsavedLibraries.end(), library) !=
                                  reg.unsavedLibraries.end()))
        c->flags |= OM_CLASS_TRANSIENT;
    ClassInfo* ci = c.release();
    // Taken before push_back, so the identifier equals the slot the class gets: with 16 entries,
    // slot 0 included, the new class becomes 16.
    ci->id = static_cast<int>(reg.byId.size());
    reg.byId.push_back(ci);
    ++reg.serial;
    if (second)
        reg.secondByName.emplace(ci->name, ci);
    else
        reg.byName.emplace(ci->name, ci);
    *classId = ci->id;
    for (AttributeInfo& a : ci->own) Internal::info(*a.id) = &a;
    m_class = ci;

    if (ci->superName.empty()) {
        complete(reg, ci);
    } else {
        // The library's own class of that name is preferred over the first one. If it is found but
        // still incomplete, this class waits too, and complete() picks it up once the superclass
        // is ready.
        ClassInfo* sup = omClassOfLibrary(reg, ci->superName, library);
        if (sup && sup->complete) {
            ci->super = sup;
            complete(reg, ci);
        } else {
            reg.waiting.emplace(ci->superName, ci);
        }
    }
    // Has to follow complete(), because the classes being moved build their plans and depth from
    // this one.
    if (second && ci->complete) omRebindToOwnSuper(reg, ci);
}

ClassRegistrant::~ClassRegistrant() {
    ClassInfo* c = m_class;
    if (!c) return;
    ClassRegistry& reg = classRegistry();
    ++reg.serial;
    // Objects and the class constructor's terminate call come first, while the record, its
    // superclass link and its attribute identifiers still stand.
    PurgeObjectsOfClass(c);
    // Terminate is sent only to a constructor that has had its initialise call.
    if (c->constructed && c->constructor) c->constructor(CLASS_CONSTRUCTOR_TERMINATE);
    // A leftover entry would make RunPendingClassConstructors use the deleted record.
    for (auto it = reg.pendingConstructors.begin(); it != reg.pendingConstructors.end();)
        it = *it == c ? reg.pendingConstructors.erase(it) : it + 1;
    uncomplete(reg, c);
    for (auto it = reg.waiting.begin(); it != reg.waiting.end();)
        it = it->second == c ? reg.waiting.erase(it) : std::next(it);
    // Cleared only if the identifier still points at this record, so a binding made by another
    // registration survives.
    for (AttributeInfo& a : c->own)
        if (a.id && Internal::info(*a.id) == &a) Internal::info(*a.id) = nullptr;
    if (c->secondRegistration) {
        auto range = reg.secondByName.equal_range(c->name);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == c) {
                reg.secondByName.erase(it);
                break;
            }
    } else {
        reg.byName.erase(c->name);
    }
    // The slot is emptied, not erased: erasing would shift every later class away from its
    // identifier.
    reg.byId[c->id] = nullptr;
    // Another registration may have written to the same variable since, so it is reset only while
    // it still holds this class's identifier.
    if (*c->idSlot == c->id) *c->idSlot = 0;
    delete c;
}

void* ClassRegistrant::operator new(std::size_t size) {
    void* p = Memory::CppMemory::allocate(size);
    // A throwing operator new must not return null, as the new expression would go on to run the
    // constructor on it.
    if (!p) throw std::bad_alloc();
    return p;
}

void ClassRegistrant::operator delete(void* block) { Memory::CppMemory::deallocate(block); }

// The delete runs the unregistration and then the operator delete above, so the block returns to
// the allocator it came from.
void ClassRegistrant::Destroy(ClassRegistrant* registrant) { delete registrant; }

void ClassRegistrant::SetClassConstructor(ClassConstructor constructor) {
    // For a class still waiting for its superclass storing the constructor is enough, since
    // complete() queues it later. A constructor set after the first one has run replaces it, but
    // gets no initialise call.
    m_class->constructor = constructor;
    if (constructor && m_class->complete && !m_class->constructed)
        classRegistry().pendingConstructors.push_back(m_class);
}

int ClassRegistrant::GetClassId() const { return m_class ? m_class->id : 0; }

void OM_initialise_classes() { RunPendingClassConstructors(); }

void RunPendingClassConstructors() {
    ClassRegistry& reg = classRegistry();
    if (reg.pendingConstructors.empty()) return;
    // Takes the front afresh on each turn, because a constructor may register classes or
    // unregister them and so change the queue while the loop runs.
    while (!reg.pendingConstructors.empty()) {
        ClassInfo* c = reg.pendingConstructors.front();
        reg.pendingConstructors.erase(reg.pendingConstructors.begin());
        if (c->constructed || !c->constructor) continue;
        // Set before the call, so that a constructor that leads back here is not run a second
        // time.
        c->constructed = true;
        c->constructor(CLASS_CONSTRUCTOR_INITIALISE);
    }
}

ClassInfo* FindClass(int classId) {
    ClassRegistry& reg = classRegistry();
    // Identifiers 0, negative or past the end give null, as does the emptied slot of an
    // unregistered class, so callers have to test the result.
    if (classId <= 0 || static_cast<std::size_t>(classId) >= reg.byId.size()) return nullptr;
    return reg.byId[classId];
}

ClassInfo* ClassOf(const Object* object) { return FindClass(object->GetClassId()); }

// A class counts as its own subclass. The walk follows the bound superclass links, so a class
// still waiting for its superclass matches only itself.
bool IsSubClassInfo(const ClassInfo* c, const ClassInfo* super) {
    for (; c; c = c->super)
        if (c == super) return true;
    return false;
}

bool IsSubClass(int classId, int superClassId) {
    const ClassInfo* c = FindClass(classId);
    const ClassInfo* s = FindClass(superClassId);
    return c && s && IsSubClassInfo(c, s);
}

// The list includes the class itself and is empty for an unknown identifier. The reference is to
// the kept list, which a later call for the same class rewrites once the registry has changed;
// copy it before registering classes in a loop over it.
const std::vector<int>& OM_ask_subclass_ids(int classId) {
    ClassRegistry& reg = classRegistry();
    auto& [serial, ids] = reg.subclasses[classId];
    // A new entry starts at serial 0, while the host classes have already moved the registry's
    // serial past 0, so the first request builds the list.
    if (serial != reg.serial) {
        ids.clear();
        if (const ClassInfo* super = FindClass(classId))
            for (const ClassInfo* c : reg.byId)
                if (c && IsSubClassInfo(c, super)) ids.push_back(c->id);
        serial = reg.serial;
    }
    return ids;
}

// The text belongs to the class record, so the pointer must not be kept beyond the class's
// unregistration.
const char* OM_ask_class_name(int classId) {
    const ClassInfo* c = FindClass(classId);
    return c ? c->name.c_str() : "";
}

// 0 stands for a root class, an unknown identifier and a class still waiting for its superclass
// alike.
int OM_ask_superclass_id(int classId) {
    const ClassInfo* c = FindClass(classId);
    return c && c->super ? c->super->id : 0;
}

namespace {
std::map<std::string, std::string>& classAliases() {
    static std::map<std::string, std::string> aliases;
    return aliases;
}
}  // namespace

int OM_ask_class_id(const char* name) {
    if (!name) return 0;
    ClassRegistry& reg = classRegistry();
    auto it = reg.byName.find(name);
    if (it == reg.byName.end()) {
        // A registered name wins over an alias of the same spelling. Aliases are followed one step
        // only: with A to B and B to C, asking for A finds a class registered as B but does not go
        // on to C.
        auto alias = classAliases().find(name);
        if (alias != classAliases().end()) it = reg.byName.find(alias->second);
    }
    return it == reg.byName.end() ? 0 : it->second->id;
}

int OM_ask_class_id_of_library(const char* name, const void* address) {
    if (!name) return 0;
    ClassRegistry& reg = classRegistry();
    const void* library = omLibraryOf(address);
    ClassInfo* c = library ? omClassOfLibrary(reg, name, library) : nullptr;
    // omClassOfLibrary falls back to the first class of the name, so the library is compared
    // again; a name that only another library registered gives 0.
    return c && c->library == library ? c->id : 0;
}

void OM_set_library_unsaved(const void* address) {
    ClassRegistry& reg = classRegistry();
    const void* library = omLibraryOf(address);
    if (!library) RaiseOm(OM_ERR_REGISTRATION, "No loaded library holds the address %p", address);
    // Listing the library covers classes it registers from now on, as the ClassRegistrant
    // constructor looks here; the loop below marks those already registered.
    if (std::find(reg.unsavedLibraries.begin(), reg.unsavedLibraries.end(), library) == reg.unsavedLibraries.end())
        reg.unsavedLibraries.push_back(library);
    for (ClassInfo* c : reg.byId)
        if (c && c->library == library) c->flags |= OM_CLASS_TRANSIENT;
}

ClassLibrary OM_ask_class_library(int classId) {
    ClassLibrary l;
    const ClassInfo* c = FindClass(classId);
    if (!c) return l;
    // The library is found by the address of its identifier variable. The file name stays empty if
    // that address lies in no loaded object.
    omLibraryOf(c->idSlot, &l.file);
    l.secondRegistration = c->secondRegistration;
    return l;
}

void OM_add_class_alias(const char* alias, const char* name) {
    if (!alias || !name) return;
    // A repeated alias takes the newer name. The target need not be registered yet, since it is
    // looked up at each request.
    classAliases()[alias] = name;
}

ClassDescription OM_describe_class(int classId) {
    ClassDescription d;
    const ClassInfo* c = FindClass(classId);
    if (!c) return d;
    d.id = c->id;
    d.name = c->name;
    d.superclassName = c->superName;
    d.declaringClassName = c->declaringName;
    d.version = c->version;
    d.flags = c->flags;
    d.revision = c->revision;
    // 0 while the superclass is not bound, although superclassName already gives the name the
    // class registered with.
    d.superclassId = c->super ? c->super->id : 0;
    d.complete = c->complete;
    d.hasClassConstructor = c->constructor != nullptr;
    for (const AttributeInfo& a : c->own) d.attributes.push_back(a.name);
    return d;
}

CreateCallback OM_ask_create_callback(int classId) {
    const ClassInfo* c = FindClass(classId);
    return c ? c->create : nullptr;
}

std::vector<AttributeRecordDescription> OM_describe_attribute_records(int classId) {
    std::vector<AttributeRecordDescription> out;
    const ClassInfo* c = FindClass(classId);
    if (!c) return out;
    for (const AttributeInfo& a : c->own) {
        AttributeRecordDescription d;
        d.name = a.name;
        d.version = a.version;
        d.typeCode = a.typeCode;
        d.typeFlags = a.typeFlags;
        d.referencedClasses = a.referencedClasses;
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<ClassDescription> OM_ask_classes() {
    std::vector<ClassDescription> out;
    for (const ClassInfo* c : classRegistry().byId)
        if (c) out.push_back(OM_describe_class(c->id));
    return out;
}

void OM_set_class_storage_hooks(int classId, const StorageHooks& hooks) {
    ClassInfo* c = FindClass(classId);
    if (!c) RaiseOm(OM_ERR_UNKNOWN_CLASS, "No class has the identifier %d", classId);
    c->hooks = hooks;
    // One hook is enough to set this; the other two may be null, so each must be tested before it
    // is called.
    c->hasHooks = hooks.save || hooks.load || hooks.check;
}

// The class of a new object must be complete, concrete and well laid out.
void CheckInstantiable(ClassInfo* c) {
    // Remembers a pass, so the checks below are not repeated for every object. Rebinding the class
    // or losing a superclass clears it.
    if (c->creatable) return;
    if (c->kind == ClassKind::List)
        RaiseOm(OM_ERR_NOT_INSTANTIABLE, "Objects of class %s are created by their list attribute", c->name.c_str());
    if (c->isAbstract()) RaiseOm(OM_ERR_NOT_INSTANTIABLE, "Class %s is abstract", c->name.c_str());
    if (!c->complete) {
        // Climbs to the class whose superclass link is empty, since the break may lie several
        // levels up; its superName is what the message reports.
        const ClassInfo* x = c;
        while (x->super) x = x->super;
        RaiseOm(OM_ERR_NOT_INSTANTIABLE, "Class %s cannot be created: its superclass %s is not registered",
                c->name.c_str(), x->superName.c_str());
    }
    // A failed verdict is kept as well, so the size callback is not asked again on each attempt
    // until the class is rebound or completed afresh.
    if (!c->layoutChecked) {
        c->layoutProblem = layoutProblem(c);
        c->layoutChecked = true;
    }
    if (!c->layoutProblem.empty())
        RaiseOm(OM_ERR_REGISTRATION, "Class %s cannot be created: %s", c->name.c_str(), c->layoutProblem.c_str());
    c->creatable = true;
}

namespace {

// The host's own bases and list classes.
template <typename T>
Object* createList(void* memory, int classId, void* context) {
    // Builds the list in memory the caller supplies; null memory gives null instead of a
    // constructor run on it.
    return memory ? new (memory) T(classId, context) : nullptr;
}
template <typename T>
unsigned int sizeOfList(void*) {
    return sizeof(T);
}

// One row of the table below. A null id uses a variable local to RegisterHostClasses, and a
// non-null create marks a list class.
struct HostClass {
    const char* name;
    const char* super;
    int* id;
    unsigned int flags;
    CreateCallback create;
    SizeOfCallback sizeOf;
};

void RegisterHostClasses() {
    // Every superclass stands above its subclasses, so each row completes as soon as it registers
    // and none has to wait.
    static const HostClass classes[] = {
        {"Vemo::OM::Object", nullptr, &ObjectClassId, OM_CLASS_ABSTRACT, nullptr, nullptr},
        {"Vemo::OM::StorableObject", "Vemo::OM::Object", &StorableObjectClassId, OM_CLASS_ABSTRACT, nullptr, nullptr},
        {"Vemo::OM::MethodicObject", "Vemo::OM::StorableObject", &MethodicObjectClassId, OM_CLASS_ABSTRACT, nullptr,
         nullptr},
        {"Vemo::OM::TaggedObject", "Vemo::OM::MethodicObject", &TaggedObjectClassId, OM_CLASS_ABSTRACT, nullptr,
         nullptr},
        {"Vemo::OM::VersionedObject", "Vemo::OM::TaggedObject", &VersionedObjectClassId, OM_CLASS_ABSTRACT, nullptr,
         nullptr},
        {"Vemo::OM::SubObject", "Vemo::OM::MethodicObject", &SubObjectClassId, OM_CLASS_ABSTRACT | OM_CLASS_SUB_OBJECT,
         nullptr, nullptr},
        {"Vemo::OM::VariableObject", "Vemo::OM::Object", nullptr, OM_CLASS_ABSTRACT, nullptr, nullptr},
        {"Vemo::OM::BoolVla", "Vemo::OM::VariableObject", &BoolVlaClassId, 0, createList<BoolVla>,
         sizeOfList<BoolVla>},
        {"Vemo::OM::IntVla", "Vemo::OM::VariableObject", &IntVlaClassId, 0, createList<IntVla>, sizeOfList<IntVla>},
        {"Vemo::OM::DoubleVla", "Vemo::OM::VariableObject", &DoubleVlaClassId, 0, createList<DoubleVla>,
         sizeOfList<DoubleVla>},
        {"Vemo::OM::KiTagVla", "Vemo::OM::VariableObject", &KiTagVlaClassId, 0, createList<KiTagVla>,
         sizeOfList<KiTagVla>},
        {"Vemo::OM::StringVla", "Vemo::OM::VariableObject", &StringVlaClassId, 0, createList<StringVla>,
         sizeOfList<StringVla>},
        {"Vemo::OM::Utf8StringVla", "Vemo::OM::VariableObject", &Utf8StringVlaClassId, 0, createList<Utf8StringVla>,
         sizeOfList<Utf8StringVla>},
        {"Vemo::OM::TagVla", "Vemo::OM::VariableObject", &TagVlaClassId, 0, createList<TagVla>, sizeOfList<TagVla>},
        {"Vemo::OM::PointerVla", "Vemo::OM::VariableObject", &PointerVlaClassId, 0, createList<PointerVla>,
         sizeOfList<PointerVla>},
    };
    static int variableObjectClassId = 0;
    for (const HostClass& h : classes) {
        int* id = h.id ? h.id : &variableObjectClassId;
        classRegistry().hostRegistrants.push_back(new ClassRegistrant(
            h.name, 0, nullptr, id, 1, h.flags, 0, nullptr, h.super, h.name, 0, nullptr, 0, h.create, h.sizeOf,
            nullptr, nullptr));
        // The kind is set after registration, which works because the layout is first looked at
        // when an object is created. It makes CheckInstantiable refuse to create list objects
        // directly.
        if (h.create) FindClass(*id)->kind = ClassKind::List;
    }
}

}  // namespace

// These have constant initialisers, so they are zero before any constructor of a static object
// runs, and an identifier written by an early registration is not reset later.
int ObjectClassId = 0;
int StorableObjectClassId = 0;
int MethodicObjectClassId = 0;
int TaggedObjectClassId = 0;
int VersionedObjectClassId = 0;
int SubObjectClassId = 0;
int BoolVlaClassId = 0;
int IntVlaClassId = 0;
int DoubleVlaClassId = 0;
int KiTagVlaClassId = 0;
int StringVlaClassId = 0;
int Utf8StringVlaClassId = 0;
int TagVlaClassId = 0;
int PointerVlaClassId = 0;

}  // namespace OM
}  // namespace Vemo
