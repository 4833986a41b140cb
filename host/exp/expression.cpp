// Expression objects: creation, lookup by name within a part, edits checked
// for cycles, unknown names and units, and evaluation in part units.
#include <algorithm>
#include <cstring>
#include <new>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "exp_name_index.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_units.h"
#include "vemo/exp_comment.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_storage.h"
#include "vemo/om_vla.h"

namespace Vemo {

using namespace Exp;
using OM::AttributeId;
using OM::ClassAttributeStruct;
using OM::HostAttribute;

int EXP_expressionClassId = 0;
AttributeId EXP_expression::m_nameAttId, EXP_expression::m_rhsAttId, EXP_expression::m_unitAttId,
    EXP_expression::m_flagsAttId, EXP_expression::m_qualifierAttId, EXP_expression::m_typeAttId;

EXP_expression::~EXP_expression() = default;

// Constructs in storage the caller supplies, so this function allocates nothing; null storage
// gives null instead of a construction at address zero.
OM::Object* EXP_expression::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) EXP_expression(classId, context) : nullptr;
}

namespace {

// The expressions of one part, kept as a root object of the part's partition
// so that it is stored and undone with them.
class ExpTable : public OM::TaggedObject {
public:
    OM::TagVla* m_expressions = nullptr;  // two-way: deleted expressions leave 0
    // Number tried next for a generated name "p<n>". createIn only moves it forward, and it is an
    // attribute of the table, so it is stored with the part.
    int m_nextSystem = 0;
    static AttributeId m_expressionsAttId, m_nextSystemAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) ExpTable(classId, context) : nullptr;
    }

protected:
    ExpTable(int classId, void* context) : TaggedObject(classId, context) {}
};
AttributeId ExpTable::m_expressionsAttId, ExpTable::m_nextSystemAttId;
int ExpTableClassId = 0;

// Hooks into the part layer. Each one may be unset, so its user tests it before calling: without
// them units are metric and foreign names resolve to nothing.
PartServices& services() {
    static PartServices s;
    return s;
}

}  // namespace

// Writes to an expression's fields go through these setters, by attribute id, rather than by
// assigning members. They check nothing: cycles, units, locks and the name index are the callers'
// business.
struct ExpAccess {
    static void registerClasses();
    static void setName(EXP_expression* e, const char* name) { OM_set_string(e, EXP_expression::m_nameAttId, name); }
    static void setUnit(EXP_expression* e, const char* unit) { OM_set_string(e, EXP_expression::m_unitAttId, unit); }
    static void setFlags(EXP_expression* e, int flags) { OM_set_int(e, EXP_expression::m_flagsAttId, flags); }
    static void setType(EXP_expression* e, int type) { OM_set_int(e, EXP_expression::m_typeAttId, type); }
    // Null and empty are both stored as null, so "no qualifier" has a single stored form.
    static void setQualifier(EXP_expression* e, const char* q) {
        OM_set_string(e, EXP_expression::m_qualifierAttId, q && *q ? q : nullptr);
    }
    // The temporary text belongs to this function and is freed on both paths, whether the store
    // returns or throws.
    static void setRhs(EXP_expression* e, const char* rhs) {
        TEXT_p_t t = TEXT_create(rhs);
        try {
            OM_set_text(e, EXP_expression::m_rhsAttId, t);
        } catch (...) {
            TEXT_free(t);
            throw;
        }
        TEXT_free(t);
    }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The counts 6 and 2 given to the registrations must match the lengths of the two arrays, so a new
// attribute means changing both. Offsets come from offsetof on classes that are not standard
// layout, hence the silenced warning.
void ExpAccess::registerClasses() {
    static int* const id = &EXP_expressionClassId;
    static ClassAttributeStruct exp[] = {
        HostAttribute(id, &EXP_expression::m_nameAttId, "m_name", offsetof(EXP_expression, m_name), 13, 1, 0x200),
        HostAttribute(id, &EXP_expression::m_rhsAttId, "m_rhs", offsetof(EXP_expression, m_rhs), 16, 2, 0x10000200),
        HostAttribute(id, &EXP_expression::m_unitAttId, "m_unit", offsetof(EXP_expression, m_unit), 13, 3, 0x200),
        HostAttribute(id, &EXP_expression::m_flagsAttId, "m_flags", offsetof(EXP_expression, m_flags), 3, 4),
        HostAttribute(id, &EXP_expression::m_qualifierAttId, "m_qualifier", offsetof(EXP_expression, m_qualifier), 13,
                      5, 0x200),
        // Files written before string expressions lack it: their expressions
        // load as numbers, the default.
        HostAttribute(id, &EXP_expression::m_typeAttId, "m_type", offsetof(EXP_expression, m_type), 3, 6),
    };
    static ClassAttributeStruct table[] = {
        HostAttribute(&ExpTableClassId, &ExpTable::m_expressionsAttId, "m_expressions",
                      offsetof(ExpTable, m_expressions), 0xffff0009, 1, 0x4200),
        HostAttribute(&ExpTableClassId, &ExpTable::m_nextSystemAttId, "m_nextSystem", offsetof(ExpTable, m_nextSystem),
                      3, 2),
    };
    // Being function-local statics, both registrations are constructed on the first call; calling
    // again registers nothing more.
    static OM::HostClassRegistration e("Vemo::EXP_expression", "Vemo::OM::TaggedObject", id, 0, exp, 6,
                                       &EXP_expression::Create,
                                       [](void*) -> unsigned int { return sizeof(EXP_expression); });
    static OM::HostClassRegistration t("Vemo::EXP_table", "Vemo::OM::TaggedObject", &ExpTableClassId, 0, table, 2,
                                       &ExpTable::Create, [](void*) -> unsigned int { return sizeof(ExpTable); });
}
#pragma GCC diagnostic pop

namespace {

struct ExpressionRegistrar {
    ExpressionRegistrar() { ExpAccess::registerClasses(); }
} g_expressionRegistrar;

// The file and line passed on are those of this helper, so an error raised through it is told
// apart by its code and text.
[[noreturn]] void raiseExpError(int code, const std::string& text) {
    ERROR_raise(__FILE__, __LINE__, code, text.c_str());
}

// Tag 0 and a tag without a live object both raise OM_ERR_DELETED_TAG, so callers need no check of
// their own on the result.
std::uint32_t partitionOfTag(tag_t part) {
    OM::Object* o = part ? TAG_ask_pointer_of_tag(part) : nullptr;
    if (!o) ERROR_raisef(__FILE__, __LINE__, OM_ERR_DELETED_TAG, "Tag %u is not a part", part);
    return OM_ask_object_partition(o);
}

std::uint32_t partitionOf(const EXP_expression* e) { return OM_ask_object_partition(e); }

UnitSystem systemOf(std::uint32_t partition) {
    auto fn = services().unitSystemOfPartition;
    return fn ? fn(partition) : SYSTEM_METRIC;
}

// The expressions of the table, in order of creation.
template <typename F>
void forEachExp(const ExpTable* t, F f) {
    // A null table counts as empty. The count and the value pointer are read once, before the
    // loop, so the callback must not add expressions to the table. It returns true to go on and
    // false to stop the walk.
    if (!t || !t->m_expressions) return;
    const int n = t->m_expressions->GetCount();
    const tag_t* v = t->m_expressions->GetValues();
    for (int i = 0; i < n; ++i)
        if (OM::Object* o = v[i] ? TAG_ask_pointer_of_tag(v[i]) : nullptr)
            if (!f(static_cast<EXP_expression*>(o))) return;
}

// The index is tied to the table's tag, so a new table in the same partition gets a new index. The
// source lambda may capture the raw table pointer because it runs only while the index is being
// built, inside this call.
NameIndex& indexOf(std::uint32_t partition, const ExpTable* table) {
    return IndexOf(partition, OM_ask_object_tag(table), [table](const ExpVisitor& visit) {
        forEachExp(table, [&](EXP_expression* e) {
            visit(OM_ask_object_tag(e), e->AskName(), e->AskRhs());
            return true;
        });
    });
}

ExpTable* findTable(std::uint32_t partition, bool create) {
    // Holds tags rather than pointers: a table that was deleted or undone shows up as a failed
    // lookup instead of a dangling pointer.
    static std::unordered_map<std::uint32_t, tag_t> cache;
    auto it = cache.find(partition);
    if (it != cache.end()) {
        OM::Object* o = TAG_ask_pointer_of_tag(it->second);
        // A cached tag is believed only if it still names a table in this very partition;
        // otherwise the entry is dropped and the root objects are searched.
        if (o && o->GetClassId() == ExpTableClassId && OM_ask_object_partition(o) == partition)
            return static_cast<ExpTable*>(o);
        cache.erase(it);
    }
    for (OM::Object* o : OM::OM_ask_root_objects(partition)) {
        if (o->GetClassId() == ExpTableClassId) {
            cache[partition] = OM_ask_object_tag(o);
            return static_cast<ExpTable*>(o);
        }
    }
    if (!create) return nullptr;
    // The scope directs the new object into this partition, whatever partition was current. Making
    // it a root object is what lets the search above find it later.
    OM::PartitionScope scope(partition);
    auto* t = static_cast<ExpTable*>(OM_create_object(ExpTableClassId));
    OM_create_root_object(t, nullptr);
    cache[partition] = OM_ask_object_tag(t);
    return t;
}

// A save leaves out a table of expressions that lists no expression the
// file keeps (a cancelled builder's expressions went, an open builder's are
// left out with it): the part is saved as it was before the table was made,
// and a new expression makes a table again.
void leaveOutTableOfNoExpression(std::uint32_t partition, std::unordered_set<tag_t>& leftOut) {
    // Judges by leftOut as it stands on entry: expressions that will not be saved must already be
    // in it for their table to go too.
    ExpTable* table = findTable(partition, false);
    if (!table) return;
    bool kept = false;
    // The walk stops at the first expression that is kept. With A and B left out and C not, kept
    // is false, false, then true. An empty table never sets it and is left out.
    forEachExp(table, [&](EXP_expression* e) {
        kept = !leftOut.count(OM_ask_object_tag(e));
        return !kept;
    });
    if (!kept) leftOut.insert(OM_ask_object_tag(table));
}

struct TableSaveExclusion {
    TableSaveExclusion() { OM::Storage::AddSaveExclusion(&leaveOutTableOfNoExpression); }
} g_tableSaveExclusion;

// The live expression of the partition that the tag names, or null.
EXP_expression* liveExp(std::uint32_t partition, tag_t tag) {
    // A tag kept in an index may since have died or name something else, so class and partition
    // are both checked before the cast. Tag 0 gives null.
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    if (!o || !OM::IsSubClass(o->GetClassId(), EXP_expressionClassId) || OM_ask_object_partition(o) != partition)
        return nullptr;
    return static_cast<EXP_expression*>(o);
}

// The index only proposes a tag; the object's own current name decides. A name the index does not
// know is answered with null at once, while a live object that fails the check makes the index be
// rebuilt from the objects.
EXP_expression* findLocal(std::uint32_t partition, const std::string& name) {
    ExpTable* table = findTable(partition, false);
    if (!table) {
        // Without a table there are no expressions, so an index left from an earlier table has
        // nothing to describe.
        DropIndex(partition);
        return nullptr;
    }
    tag_t tag = indexOf(partition, table).Find(name);
    if (!tag) return nullptr;
    OM::Object* o = TAG_ask_pointer_of_tag(tag);
    if (!o) return nullptr;  // deleted (perhaps only until an undo)
    EXP_expression* e = liveExp(partition, tag);
    if (e && name == e->AskName()) return e;
    // Only a change the index did not see gets here: trust the objects.
    DropIndex(partition);
    // Second and last try, on an index just built from the objects. A tag of 0 passes through
    // liveExp as null.
    tag = indexOf(partition, table).Find(name);
    e = liveExp(partition, tag);
    return e && name == e->AskName() ? e : nullptr;
}

// Resolves a name as written in a formula of the partition.
EXP_expression* findByName(std::uint32_t partition, const std::string& name) {
    std::string part, local;
    if (!SplitForeignName(name, &part, &local)) return findLocal(partition, name);
    std::uint32_t other = 0;
    auto fn = services().partitionOfPartName;
    // An unset hook and an unknown part name both give null, which formula evaluation then reports
    // as an unknown expression name.
    if (!fn || !fn(part, &other)) return nullptr;
    return findLocal(other, local);
}

// A stored unit name that FindUnit does not know falls back to the unit an expression gets when it
// is created without one.
const Unit* unitOf(const EXP_expression* e) {
    const Unit* u = FindUnit(e->AskUnitName());
    return u ? u : FindUnit("");
}

// The formula of a text, parsed once: an update reads the same expressions
// build after build, and a parse depends on the text alone. The cache starts
// over when it grows large; a formula in use is kept by its holder.
std::shared_ptr<const Formula> parsedFormula(const char* text) {
    // Allocated once and not destroyed, so it remains usable while other static objects are torn
    // down at exit.
    static auto* parsed = new std::unordered_map<std::string, std::shared_ptr<const Formula>>;
    auto at = parsed->find(text);
    if (at != parsed->end()) return at->second;
    // Parsed before the map is touched, so a text whose parse throws leaves the cache as it was.
    auto formula = std::make_shared<const Formula>(text);
    // With 4096 texts held, the next new text empties the map and then becomes its one entry.
    if (parsed->size() >= 4096) parsed->clear();
    parsed->emplace(text, formula);
    return formula;
}

// Evaluates expressions, following names; a name met again on the way down is
// a cycle. One expression's formula may be replaced to check an edit.
class Evaluator {
public:
    // The two arguments go together. With the defaults no expression equals the null m_replaced,
    // so the null replacement is not reached. A replacement is borrowed and must outlive the
    // evaluator.
    Evaluator(const EXP_expression* replaced = nullptr, const Formula* replacement = nullptr)
        : m_replaced(replaced), m_replacement(replacement) {}

    // The value in the system units of the expression's partition.
    Quantity Value(const EXP_expression* e) {
        tag_t tag = OM_ask_object_tag(e);
        // The stack holds the expressions being evaluated, outermost first. With a = "b+1" and b =
        // "a*2", asking for a gives [a], then [a, b], and meeting a again raises. Two branches
        // that share an expression are no cycle, since it is popped after the first.
        for (tag_t t : m_stack)
            if (t == tag)
                raiseExpError(EXP_ERR_CYCLE, FormatC("Circular reference between expressions: %s.", e->AskName()));
        m_stack.push_back(tag);
        // Keeps the formula alive through the nested evaluation below, which may parse other texts
        // and so empty the cache.
        std::shared_ptr<const Formula> own;
        const Formula* f = m_replacement;
        if (e != m_replaced) {
            own = parsedFormula(e->AskRhs());
            f = own.get();
        }
        Quantity q = Evaluate(partitionOf(e), *f);
        Quantity out = AsValueOf(q, e->AskType(), unitOf(e), systemOf(partitionOf(e)), e->AskName());
        // Skipped when evaluation throws, which leaves the stack filled: an evaluator that has
        // thrown must not be used again. Callers make a new one for each check or query.
        m_stack.pop_back();
        return out;
    }

    // The result is in the units of the given partition's system. Names are resolved from that
    // partition while the formula runs, each through Value, so nested names share the one stack
    // used to detect cycles.
    Quantity Evaluate(std::uint32_t partition, const Formula& f) {
        UnitSystem system = systemOf(partition);
        return f.Evaluate([&](const std::string& name) {
            EXP_expression* e = findByName(partition, name);
            if (!e) raiseExpError(EXP_ERR_UNKNOWN_NAME, FormatC("Unknown expression name: %s.", name.c_str()));
            Quantity q = Value(e);
            UnitSystem other = systemOf(partitionOf(e));
            UnitType type = UnitTypeOf(q.dim);
            // Value answers in the units of the part that owns the expression, so a name from a
            // part with another system is converted. If the two systems measure length in inches
            // and millimetres, 2 arrives as 50.8. A quantity of type UNIT_NONE needs no
            // conversion.
            if (other != system && type != UNIT_NONE)
                q.value = Convert(q.value, SystemUnit(other, type), SystemUnit(system, type));
            return q;
        });
    }

    // A formula's result as the value of an expression of the type and
    // unit: a text as it is, a number in the system's units.
    static Quantity AsValueOf(Quantity q, int type, const Unit* unit, UnitSystem system, const char* name) {
        // The expression's type decides and there is no conversion between text and number. A text
        // returns before the unit is looked at, so a string expression's unit plays no part.
        if (type == EXP_TYPE_STRING) {
            if (!q.isText)
                raiseExpError(EXP_ERR_TYPE_MISMATCH,
                              FormatC("Expression %s holds a text; its formula gives a number.", name));
            return q;
        }
        if (q.isText)
            raiseExpError(EXP_ERR_TYPE_MISMATCH, FormatC("Expression %s holds a number; its formula gives a text.", name));
        return InUnit(q, unit, system, name);
    }

    // A formula's number as a value of the unit, in the system's units.
    static Quantity InUnit(Quantity q, const Unit* unit, UnitSystem system, const char* name) {
        // The result takes the dimension of the expression's unit. How the value is read depends
        // on whether the formula gave a bare number or a quantity with a dimension.
        Quantity out;
        out.dim = DimensionOf(unit->type);
        if (unit->type == UNIT_NONE) {
            // An expression without a unit takes a bare number or a quantity whose dimensions
            // cancelled out; a remaining length, say, is refused.
            if (!q.plain && !q.dim.IsNone())
                raiseExpError(EXP_ERR_UNIT_MISMATCH, FormatC("Units do not match in expression %s.", name));
            out.value = q.value;
        } else if (q.plain) {
            // A bare number is read in the expression's own unit. "2.5" in an expression in cm
            // gives 25 when the system's length unit is mm.
            out.value = Convert(q.value, unit, SystemUnit(system, unit->type));
        } else {
            // A quantity with a dimension is already in system units, so it is compared by
            // dimension and passed on unconverted; converting again would scale it twice.
            if (q.dim != out.dim)
                raiseExpError(EXP_ERR_UNIT_MISMATCH, FormatC("Units do not match in expression %s.", name));
            out.value = q.value;
        }
        return out;
    }

private:
    // Compared by address with each expression on the way down, so an edited expression is read
    // with its new formula even when it is reached through another one.
    const EXP_expression* m_replaced;
    const Formula* m_replacement;
    std::vector<tag_t> m_stack;
};

// The name's validity comes first, because the lookup needs a non-null string. For a rename, self
// is the expression itself, so giving it the name it already has is accepted; on creation self is
// null and any holder of the name refuses it.
void checkName(std::uint32_t partition, const char* name, const EXP_expression* self) {
    if (!name || !IsValidName(name))
        raiseExpError(EXP_ERR_BAD_NAME, FormatC("Invalid expression name: %s.", name ? name : ""));
    EXP_expression* other = findLocal(partition, name);
    if (other && other != self)
        raiseExpError(EXP_ERR_NAME_EXISTS, FormatC("An expression named %s already exists.", name));
}

// Shared path of the creation functions. A null name asks for a generated one. Validation comes
// first, then the object and its fields, then the table slot, and the index last.
EXP_expression* createIn(std::uint32_t partition, const char* name, const char* rhs, const Unit* unit, int flags,
                         int type = EXP_TYPE_NUMBER) {
    if (!rhs) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    // Parsed before the table is asked for, so a text that does not parse does not cause a table
    // to be made.
    Formula f(rhs);
    OM::PartitionScope scope(partition);
    ExpTable* table = findTable(partition, true);
    std::string generated;
    if (!name) {
        // The counter moves on before the name is tested, so a taken name is passed over for good.
        // If it stands at 0 and the user already has a p0, the result is p1 and the stored counter
        // is 2.
        do {
            generated = FormatC("p%d", table->m_nextSystem);
            OM_set_int(table, ExpTable::m_nextSystemAttId, table->m_nextSystem + 1);
        } while (findLocal(partition, generated));
        // Points into generated, which is declared outside the block so that it lives as long as
        // name is used.
        name = generated.c_str();
    }
    checkName(partition, name, nullptr);
    // Checked before the object exists, so that a refused formula leaves
    // nothing behind: only names already in the part can be used.
    Evaluator ev;
    // Evaluated for its errors; the value is discarded. The new name is not in the index yet, so a
    // formula that uses the very name being created is refused as an unknown name.
    Evaluator::AsValueOf(ev.Evaluate(partition, f), type, unit, systemOf(partition), name);
    auto* e = static_cast<EXP_expression*>(OM_create_object(EXP_expressionClassId));
    ExpAccess::setName(e, name);
    ExpAccess::setRhs(e, rhs);
    ExpAccess::setUnit(e, unit->name);
    ExpAccess::setFlags(e, flags);
    if (type != EXP_TYPE_NUMBER) ExpAccess::setType(e, type);
    // Expressions are appended and the slots of deleted ones stay as 0, so slot order remains
    // creation order. The array must be grown before slot n can be set.
    int n = OM_vask_array_length(table, ExpTable::m_expressionsAttId, 0);
    OM_set_array_length(table, ExpTable::m_expressionsAttId, n + 1);
    tag_t tag = OM_ask_object_tag(e);
    table->m_expressions->SetTwoWayTagValue(ExpTable::m_expressionsAttId, n, tag);
    // Comes after the table slot is filled: if this call has to build the index, the new
    // expression is already seen, SetName finds the tag in place and AddUses adds no second entry.
    NameIndex& index = indexOf(partition, table);
    index.SetName(name, tag);
    index.AddUses(tag, f.Variables());
    return e;
}

struct ChangeCallback {
    int id;
    EXP_change_cb_t fn;
    void* client;
};
// A function-local static, so callbacks can be added during the static initialization of other
// files.
std::vector<ChangeCallback>& changeCallbacks() {
    static std::vector<ChangeCallback> c;
    return c;
}

void checkExp(const EXP_expression* e) {
    if (!e) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
}

void reportChange(EXP_expression* exp) {
    // A copy is walked, so a callback may add or remove callbacks without upsetting the loop. One
    // removed during the round is still called in it, and one added waits for the next change.
    std::vector<ChangeCallback> cbs = changeCallbacks();
    for (const ChangeCallback& c : cbs) c.fn(exp, c.client);
}

// The name and user indexes of the expression's part.
NameIndex& indexOfExp(const EXP_expression* e) {
    std::uint32_t partition = partitionOf(e);
    // Asks for creation so that the table pointer is not null when its tag is read.
    return indexOf(partition, findTable(partition, true));
}

// Checks every edit first, then stores them all.
void edit(int count, EXP_expression* const* exps, const char* const* rhs, bool report) {
    // Filled by the checking pass and read by the storing pass, so the formulas are not parsed
    // again to update the index.
    std::vector<std::vector<std::string>> variables;
    for (int i = 0; i < count; ++i) {
        checkExp(exps[i]);
        if (!rhs[i]) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
        // A locked or owned expression refuses the edit before its new formula is even parsed.
        if (exps[i]->AskFlags() & (EXP_FLAG_LOCKED | EXP_FLAG_OWNED))
            ERROR_raisef(__FILE__, __LINE__, EXP_ERR_REFUSED, "Expression %s is %s.", exps[i]->AskName(),
                         (exps[i]->AskFlags() & EXP_FLAG_LOCKED) ? "locked" : "owned by another object");
        Formula f(rhs[i]);
        Evaluator ev(exps[i], &f);
        // Evaluates the expression as if it already had the new formula, which raises on cycles,
        // unknown names and wrong units or types. The value itself is not needed.
        ev.Value(exps[i]);
        variables.push_back(f.Variables());
    }
    // Reached only when no edit was refused, so a refusal anywhere in the batch leaves the earlier
    // expressions unchanged as well.
    for (int i = 0; i < count; ++i) {
        ExpAccess::setRhs(exps[i], rhs[i]);
        // Uses of the old formula stay in the index. That is harmless, because UsersOf tests each
        // candidate against its present formula.
        indexOfExp(exps[i]).AddUses(OM_ask_object_tag(exps[i]), variables[static_cast<std::size_t>(i)]);
    }
    if (!report) return;
    // Callbacks run after the whole batch is stored, so the first one already sees the last new
    // formula.
    for (int i = 0; i < count; ++i) reportChange(exps[i]);
}

const UNIT_unit kMeasureUnits[] = {{UNIT_NONE}, {UNIT_LENGTH}, {UNIT_AREA}, {UNIT_VOLUME}, {UNIT_MASS},
                                   {UNIT_DENSITY}, {UNIT_TIME}, {UNIT_ANGLE}};

}  // namespace

// The pointer refers to a static table, so the caller neither frees it nor has to copy it. A
// measure not listed there gives null, which the creation of system expressions reads as "no
// unit".
const UNIT_unit* UNIT_ask_default_unit_obj_for_measure(int measure) {
    for (const UNIT_unit& u : kMeasureUnits)
        if (u.measure == measure) return &u;
    return nullptr;
}

namespace Exp {
// Replaces all hooks at once. Values are computed anew on each query, so the next evaluation
// already uses the new unit system.
void SetPartServices(const PartServices& s) { services() = s; }
}  // namespace Exp

}  // namespace Vemo

using namespace Vemo;
using namespace Vemo::Exp;

EXP_expression* EXP_create_exp(tag_t part, const char* name, const char* rhs, const char* unitName) {
    const Unit* unit = FindUnit(unitName ? unitName : "");
    if (!unit)
        ERROR_raisef(__FILE__, __LINE__, EXP_ERR_UNKNOWN_UNIT, "Unknown unit: %s.", unitName);
    if (!name) ERROR_raise(__FILE__, __LINE__, EXP_ERR_BAD_NAME, nullptr);
    return createIn(partitionOfTag(part), name, rhs, unit, 0);
}

// Bare numbers in rhs are read in the part's system unit for the measure, so the partition has to
// be known before the unit can be picked. A null unit means a plain number.
EXP_expression* EXP_create_sys_exp_with_units_all_errors(tag_t part, const char* rhs, const UNIT_unit* unit) {
    std::uint32_t partition = partitionOfTag(part);
    UnitType type = unit ? static_cast<UnitType>(unit->measure) : UNIT_NONE;
    return createIn(partition, nullptr, rhs, SystemUnit(systemOf(partition), type), EXP_FLAG_SYSTEM);
}

// The unit is there only because createIn stores one; the evaluation of a text does not look at
// it.
EXP_expression* EXP_create_string_exp(tag_t part, const char* name, const char* rhs) {
    if (!name) ERROR_raise(__FILE__, __LINE__, EXP_ERR_BAD_NAME, nullptr);
    return createIn(partitionOfTag(part), name, rhs, FindUnit(""), 0, EXP_TYPE_STRING);
}

// Accepts plain and foreign names, resolved as a formula of the part would resolve them. An
// unknown name gives null, not an error.
EXP_expression* EXP_generic_ask_exp_of_var(tag_t part, const char* name) {
    return name ? findByName(partitionOfTag(part), name) : nullptr;
}

// Unlike the function above, refuses foreign names, so a result belongs to the given part.
EXP_expression* EXP_ask_local_exp_of_var(tag_t part, const char* name) {
    if (!name || IsForeignName(name)) return nullptr;
    return findLocal(partitionOfTag(part), name);
}

// Does not create a table: a part without expressions is left untouched and gives an empty list.
std::vector<EXP_expression*> EXP_ask_exps_of_part(tag_t part) {
    std::vector<EXP_expression*> out;
    forEachExp(findTable(partitionOfTag(part), false), [&](EXP_expression* e) {
        out.push_back(e);
        return true;
    });
    return out;
}

std::vector<OM::Object*> EXP_ask_holders(const EXP_expression* exp) {
    std::vector<OM::Object*> out;
    if (!exp) return out;
    // The part's table refers to its expressions by tag as well, so it is filtered out; otherwise
    // an expression nobody uses would still appear to have a holder.
    for (OM::Object* holder : OM::OM_ask_holders(OM_ask_object_tag(exp)))
        if (holder->GetClassId() != ExpTableClassId) out.push_back(holder);
    return out;
}

// The part argument is ignored, as the expression knows its own partition. The single values are
// passed as arrays of one.
int EXP_edit_exp(tag_t, EXP_expression* exp, const char* rhs) {
    edit(1, &exp, &rhs, true);
    return 0;
}

int EXP_edit_value_and_qualifier(tag_t, EXP_expression* exp, const char* rhs, const char* qualifier) {
    // The formula is checked before anything is stored, so a refused formula
    // leaves the qualifier as it was too.
    edit(1, &exp, &rhs, false);
    ExpAccess::setQualifier(exp, qualifier);
    // edit was told not to report, so listeners hear of the change once, with the formula and the
    // qualifier both in place.
    reportChange(exp);
    return 0;
}

const char* EXP_ask_qualifier(const EXP_expression* exp) {
    checkExp(exp);
    return exp->AskQualifier();
}

// Same checks and storing as EXP_edit_exp, but no change callback runs.
int EXP_edit_exp_no_update(tag_t, EXP_expression* exp, const char* rhs) {
    edit(1, &exp, &rhs, false);
    return 0;
}

int EXP_edit_hidden_exp(tag_t part, EXP_expression* exp, const char* rhs) { return EXP_edit_exp(part, exp, rhs); }

// A count of 0 is accepted even with null arrays and changes nothing.
int EXP_edit_exp_array(tag_t, int count, EXP_expression* const* exps, const char* const* rhs) {
    if (count < 0 || (count && (!exps || !rhs))) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, nullptr);
    edit(count, exps, rhs, true);
    return 0;
}

namespace {
// Expressions of the partition whose formulas name the target, in order of
// creation (which tags follow).
std::vector<EXP_expression*> usersOf(std::uint32_t partition, const EXP_expression* target) {
    // The index may list expressions that no longer name the target, so each candidate is checked
    // against its present formula. Only users in the given partition are found; the callers pass
    // the target's own.
    std::vector<tag_t> users = indexOfExp(target).UsersOf(target->AskName(), [&](tag_t t) {
        const EXP_expression* e = liveExp(partition, t);
        if (!e || e == target) return false;
        // Resolving the name matters, since foreign names are indexed under their local part: a
        // formula that names "width" of another part is a candidate for the local "width" but does
        // not use it.
        for (const std::string& v : Formula(e->AskRhs()).Variables())
            if (findByName(partition, v) == target) return true;
        return false;
    });
    std::sort(users.begin(), users.end());
    std::vector<EXP_expression*> out;
    // The tags passed liveExp in the filter just above, so none of them gives null here.
    for (tag_t t : users) out.push_back(liveExp(partition, t));
    return out;
}
}  // namespace

void EXP_rename_exp(EXP_expression* exp, const char* name) {
    checkExp(exp);
    std::uint32_t partition = partitionOf(exp);
    checkName(partition, name, exp);
    // Copied, because the name's storage may go away when the new name is set, and the old one is
    // still needed for the index.
    std::string old = exp->AskName();
    // Has to come before the rename: the candidates are looked up under the old name, and their
    // formulas resolve to exp only while it still has that name.
    std::vector<EXP_expression*> users = usersOf(partition, exp);
    NameIndex& index = indexOfExp(exp);
    for (EXP_expression* user : users) {
        // Stored directly rather than through edit, so locked and owned users follow the rename
        // too, and no change callback runs for them.
        ExpAccess::setRhs(user, ReplaceName(user->AskRhs(), old, name).c_str());
        // Without this the user would not be listed under the new name, and a later delete or
        // rename would overlook it.
        index.AddUses(OM_ask_object_tag(user), {name});
    }
    ExpAccess::setName(exp, name);
    // The old name is cleared before the new one is set. If both are the same, the second call
    // puts the tag back; the other order would lose the expression from the index.
    index.SetName(old, 0);
    index.SetName(name, OM_ask_object_tag(exp));
    NoteRename();
}

std::uint64_t EXP_ask_rename_revision() { return RenameRevision(); }

void EXP_delete_exp(EXP_expression* exp) {
    checkExp(exp);
    // An expression that others in its part still name is refused, since deleting it would leave
    // their formulas with an unknown name. The error names the first user in creation order.
    std::vector<EXP_expression*> users = usersOf(partitionOf(exp), exp);
    if (!users.empty())
        ERROR_raisef(__FILE__, __LINE__, EXP_ERR_REFUSED, "Expression %s is used by expression %s.", exp->AskName(),
                     users.front()->AskName());
    // Partition and name are read before the delete, as exp must not be touched after it.
    std::uint32_t partition = partitionOf(exp);
    std::string name = exp->AskName();
    OM_delete_object(exp);
    // The table slot clears itself through the two-way tag, but the index has to be told. SetName
    // logs the prior tag if an undo mark is open, so undo can restore the entry.
    if (ExpTable* table = findTable(partition, false)) indexOf(partition, table).SetName(name, 0);
}

// The value is in the system units of the expression's own part, not in its display unit. It is
// computed on each call, with a new evaluator and so an empty stack.
double EXP_ask_value_of_exp(const EXP_expression* exp) {
    checkExp(exp);
    if (exp->AskType() != EXP_TYPE_NUMBER)
        raiseExpError(EXP_ERR_TYPE_MISMATCH, FormatC("Expression %s holds a text, not a number.", exp->AskName()));
    return Evaluator().Value(exp).value;
}

int EXP_ask_type(const EXP_expression* exp) {
    checkExp(exp);
    return exp->AskType();
}

bool EXP_is_string(const EXP_expression* exp) { return exp && exp->AskType() == EXP_TYPE_STRING; }

UString EXP_ask_string_of_exp(const EXP_expression* exp) {
    checkExp(exp);
    if (exp->AskType() != EXP_TYPE_STRING)
        raiseExpError(EXP_ERR_TYPE_MISMATCH, FormatC("Expression %s holds a number, not a text.", exp->AskName()));
    return UString(Evaluator().Value(exp).text);
}

double EXP_ask_value_of_exp_tag(tag_t exp) {
    OM::Object* o = exp ? TAG_ask_pointer_of_tag(exp) : nullptr;
    // Checked before the cast, because the tag comes from outside and may name an object of any
    // class.
    if (!o || !OM::IsSubClass(o->GetClassId(), EXP_expressionClassId))
        ERROR_raisef(__FILE__, __LINE__, OM_ERR_WRONG_CLASS, "Tag %u is not an expression", exp);
    return EXP_ask_value_of_exp(static_cast<EXP_expression*>(o));
}

// Evaluates a text as if it were a formula of the part, without creating anything. There is no
// expression to supply a unit, so a bare "5" stays 5. If an error is raised, *value is left as it
// was.
int EXP_ask_value_of_exp_str(tag_t part, const char* text, double* value) {
    if (!text || !value) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    Quantity q = Evaluator().Evaluate(partitionOfTag(part), Formula(text));
    if (q.isText) raiseExpError(EXP_ERR_TYPE_MISMATCH, FormatC("The formula %s gives a text, not a number.", text));
    *value = q.value;
    return 0;
}

UString EXP_format_value(double value) {
    if (value == 0) value = 0;  // no "-0"
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3, not
    // 0.30000000000000004.
    return UString(FormatC("%.15g", value));
}

const char* EXP_ask_name(const EXP_expression* exp) { return exp ? exp->AskName() : ""; }
const char* EXP_ask_rhs(const EXP_expression* exp) { return exp ? exp->AskRhs() : ""; }

int EXP_ask_unit_type(const EXP_expression* exp) {
    checkExp(exp);
    return unitOf(exp)->type;
}

namespace {
void checkTakesUnit(const EXP_expression* exp) {
    checkExp(exp);
    if (exp->AskType() != EXP_TYPE_NUMBER)
        raiseExpError(EXP_ERR_TYPE_MISMATCH, FormatC("Expression %s holds a text, which has no unit.", exp->AskName()));
}
}  // namespace

// Only the unit changes, not the formula text, so a bare number takes on a new meaning: "25" that
// was 25 mm becomes 25 cm.
void EXP_set_unit_type(EXP_expression* exp, int measure) {
    checkTakesUnit(exp);
    const Unit* u = SystemUnit(systemOf(partitionOf(exp)), static_cast<UnitType>(measure));
    ExpAccess::setUnit(exp, u->name);
}

void EXP_set_unit(EXP_expression* exp, const char* unitName) {
    checkTakesUnit(exp);
    const Unit* u = FindUnit(unitName);
    if (!u) ERROR_raisef(__FILE__, __LINE__, EXP_ERR_UNKNOWN_UNIT, "No unit named %s.", unitName ? unitName : "(none)");
    ExpAccess::setUnit(exp, u->name);
}

const char* EXP_ask_unit_display_name(const EXP_expression* exp) {
    checkExp(exp);
    static const struct {
        const char* unit;
        const char* shown;
    } kShown[] = {{"mm", "MilliMeter"}, {"cm", "CentiMeter"}, {"m", "Meter"},  {"in", "Inch"},
                  {"ft", "Foot"},       {"deg", "Degrees"},   {"rad", "Radian"}};
    const char* unit = unitOf(exp)->name;
    // A unit missing from the list is shown under its own name.
    for (const auto& s : kShown)
        if (std::strcmp(s.unit, unit) == 0) return s.shown;
    return unit;
}

bool EXP_is_system(const EXP_expression* exp) { return exp && (exp->AskFlags() & EXP_FLAG_SYSTEM); }

void EXP_set_exp_visibility(EXP_expression* exp, bool visible) {
    checkExp(exp);
    int f = exp->AskFlags();
    ExpAccess::setFlags(exp, visible ? (f & ~EXP_FLAG_HIDDEN) : (f | EXP_FLAG_HIDDEN));
}

bool EXP_ask_exp_visibility(const EXP_expression* exp) { return exp && !(exp->AskFlags() & EXP_FLAG_HIDDEN); }

namespace {
// Stores only when the flags really differ, so setting a flag again writes nothing to the object.
void setExpFlag(EXP_expression* exp, int flag, bool on) {
    checkExp(exp);
    const int f = exp->AskFlags();
    const int next = on ? (f | flag) : (f & ~flag);
    if (next != f) ExpAccess::setFlags(exp, next);
}
}  // namespace

void EXP_set_locked(EXP_expression* exp, bool locked) { setExpFlag(exp, EXP_FLAG_LOCKED, locked); }
bool EXP_is_locked(const EXP_expression* exp) { return exp && (exp->AskFlags() & EXP_FLAG_LOCKED); }
void EXP_set_owned(EXP_expression* exp, bool owned) { setExpFlag(exp, EXP_FLAG_OWNED, owned); }
bool EXP_is_owned(const EXP_expression* exp) { return exp && (exp->AskFlags() & EXP_FLAG_OWNED); }
// The stored flag is the negative one, so an expression created with no flags counts as enabled;
// hence the inverted argument.
void EXP_set_enabled(EXP_expression* exp, bool enabled) { setExpFlag(exp, EXP_FLAG_DISABLED, !enabled); }
bool EXP_is_enabled(const EXP_expression* exp) { return exp && !(exp->AskFlags() & EXP_FLAG_DISABLED); }
double EQ_ask_number_tolerance() { return 1e-6; }

// Replaces the comment at the end of the formula text, or removes it when comment is null or
// empty. "5 // old" with "new" is cut to "5 ", trimmed to "5" and becomes "5 // new".
void EXP_set_comment(EXP_expression* exp, const char* comment) {
    checkExp(exp);
    std::string rhs = exp->AskRhs();
    const int at = EXP_find_comment_position(rhs.c_str());
    if (at >= 0) rhs.resize(static_cast<std::size_t>(at));
    while (!rhs.empty() && (rhs.back() == ' ' || rhs.back() == '\t')) rhs.pop_back();
    if (comment && *comment) rhs += std::string(" // ") + comment;
    // Bypasses edit, as the part before the comment stays the same: locked and owned expressions
    // can be commented too, and no change callback runs.
    if (rhs != exp->AskRhs()) ExpAccess::setRhs(exp, rhs.c_str());
}

// Gives the index of the first slash, or -1 if there is no comment or the text is null. For "5 //
// old" it is 2.
int EXP_find_comment_position(const char* rhs) {
    if (!rhs) return -1;
    std::string s = rhs;
    // A "//" inside a quoted part name is no comment.
    bool quoted = false;
    // Written as i + 1 < size so that an empty string does not wrap the unsigned size, and s[i +
    // 1] stays inside the text.
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == '"') quoted = !quoted;
        if (!quoted && s[i] == '/' && s[i + 1] == '/') return static_cast<int>(i);
    }
    return -1;
}

namespace {

// Whether a formula holds nothing but numbers, operators and brackets, so
// names no other expression (a name begins with a letter, an underscore or a
// quote; anything else is read by the formula's parser).
bool namesNoExpression(const char* rhs) {
    // May answer false for a formula that names nothing, such as "1e5" because of its letter; the
    // caller then takes the slower path and gets the same result.
    for (const char* c = rhs; *c; ++c)
        if (!std::strchr("0123456789.+-*/^(), \t\r\n", *c)) return false;
    return true;
}

}  // namespace

bool EXP_depends_on(const EXP_expression* exp, const std::function<bool(tag_t)>& changed) {
    if (!exp) return false;
    // Most expressions of a part are plain numbers: asked for each record at
    // every update, they are answered without parsing their formulas.
    if (namesNoExpression(exp->AskRhs())) return changed(OM_ask_object_tag(exp));
    // An explicit work list instead of recursion, so long chains of expressions do not deepen the
    // call stack.
    std::vector<const EXP_expression*> todo{exp};
    std::unordered_set<tag_t> seen;
    while (!todo.empty()) {
        const EXP_expression* e = todo.back();
        todo.pop_back();
        tag_t tag = OM_ask_object_tag(e);
        // An expression reached by several routes is examined once, which also ends the walk if
        // the formulas form a cycle.
        if (!seen.insert(tag).second) continue;
        if (changed(tag)) return true;
        // Names are resolved from the partition of the formula being read, not that of exp, so the
        // walk can follow foreign names into other parts. Names that resolve to nothing are
        // skipped.
        std::uint32_t partition = partitionOf(e);
        for (const std::string& v : Formula(e->AskRhs()).Variables())
            if (EXP_expression* d = findByName(partition, v)) todo.push_back(d);
    }
    return false;
}

// Ids start at 1 and are not handed out again after a removal, so an outdated id cannot remove
// someone else's callback.
int EXP_add_change_cb(EXP_change_cb_t callback, void* client) {
    static int next = 1;
    changeCallbacks().push_back(ChangeCallback{next, callback, client});
    return next++;
}

void EXP_remove_change_cb(int id) {
    auto& c = changeCallbacks();
    for (auto it = c.begin(); it != c.end(); ++it)
        if (it->id == id) {
            // Erasing invalidates the iterator, so the loop must end here; ids are unique, so
            // nothing is left to find. An unknown id is ignored.
            c.erase(it);
            return;
        }
}
