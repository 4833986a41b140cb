// Spreadsheet data: parameters with rows and current values, loaded from
// data files, and the expressions of the objects the data drives.
#include "vemo/kru_spreadsheet.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <locale>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unordered_set>

#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/feature.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/part_import.h"
#include "vemo/sketch.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"
#include "vemo/update.h"

namespace Vemo {
namespace Tooling {

namespace {
// Folds just the letters a to z by hand, so the result does not hang on the C locale: "Width"
// equals "WIDTH", while bytes outside ASCII must be identical. Texts of different length are
// unequal at once.
bool equalAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// A number written in the C locale's form, blanks around it allowed; the
// whole text must be the number.
bool parseNumber(const std::string& text, double* value) {
    std::size_t b = text.find_first_not_of(" \t");
    // Empty or blank text is no number, and e below can rely on there being a character to find.
    if (b == std::string::npos) return false;
    std::size_t e = text.find_last_not_of(" \t");
    std::istringstream in(text.substr(b, e - b + 1));
    // A stream starts with the global locale, which could expect a decimal comma; the classic one
    // reads "10.5" the same everywhere.
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    // "10" reaches the end of the stream while being read, "10mm" stops at the m and is refused by
    // the eof test. *value is written on success only.
    if (in.fail() || !in.eof() || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// Key cells match their values as texts, or as numbers when both are numbers
// ("10" and "10.0").
bool sameKey(const std::string& cell, const std::string& value) {
    if (cell == value) return true;
    double a, b;
    // The short circuit matters: a and b are uninitialized until both parses have succeeded. The
    // comparison is exact, with no tolerance.
    return parseNumber(cell, &a) && parseNumber(value, &b) && a == b;
}

// Appends without clearing, so the caller can gather several objects in one list. An expression
// contributes itself, a sketch's feature the expressions of its sketch, and anything else nothing.
void addExpressionsOf(tag_t object, std::vector<EXP_expression*>* out) {
    OM::Object* o = object ? TAG_ask_pointer_of_tag(object) : nullptr;
    if (!o) return;
    if (OM::IsSubClass(o->GetClassId(), EXP_expressionClassId)) {
        out->push_back(static_cast<EXP_expression*>(o));
        return;
    }
    tag_t sketch = SKETCH_ask_sketch_of_feature(object);
    if (sketch)
        for (EXP_expression* e : SKET_ask_exps_of_sketch(sketch)) out->push_back(e);
}

// Turns columns into parameters: names {D, L} with rows {10, 50} and {12, 60} give D the cells 10
// and 12 and the current value 10. The sheet must hold a status and, in each row, a cell for every
// name, since the indexes are used unchecked.
void fill(KRUSpreadsheetData* data, const Spreadsheet::DataFileSheet& sheet) {
    for (std::size_t c = 0; c < sheet.names.size(); ++c) {
        KRUParameterValue* p = data->AddParameter(sheet.names[c], sheet.statuses[c]);
        for (const auto& row : sheet.rows) p->AppendCell(KRUSpreadSheetCell(row[c]));
        // The first row supplies the current values; SetDataFile sets m_row to 0 to agree with
        // this.
        if (!sheet.rows.empty()) p->SetValue(sheet.rows.front()[c]);
    }
}

// Builds the array the interface methods hand out: one SM_alloc block with a TEXT_create text per
// entry, which passes to the caller. An empty list gives null, to go with a count of 0.
TEXT_p_t* texts(const std::vector<std::string>& in) {
    if (in.empty()) return nullptr;
    auto* out = static_cast<TEXT_p_t*>(SM_alloc(in.size() * sizeof(TEXT_p_t)));
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = TEXT_create(in[i].c_str());
    return out;
}
}  // namespace

// An index out of range gives an empty text, so asking an empty cell for its value 0 is allowed.
UString KRUSpreadSheetCell::GetValue(int i) const {
    if (i < 0 || i >= static_cast<int>(m_values.size())) return UString();
    return m_values[static_cast<std::size_t>(i)];
}

// Null means that this column has no such row. Columns may differ in length, so a caller looping
// up to GetMemberNum must test for it.
const KRUSpreadSheetCell* KRUParameterValue::GetCell(int row) const {
    if (row < 0 || row >= static_cast<int>(m_cells.size())) return nullptr;
    return &m_cells[static_cast<std::size_t>(row)];
}

namespace {
// Live data objects: the automation layer hands them out by pointer and must
// tell them, and their parameters, from object-manager objects.
std::unordered_set<const KRUSpreadsheetData*>& liveData() {
    // Being local to the function, the set is created on first use, whichever file's static
    // initialization asks for it first.
    static std::unordered_set<const KRUSpreadsheetData*> live;
    return live;
}
// Compares the address without reading through it, so a pointer to an object of another kind can
// be asked about.
bool isLiveData(const void* object) { return liveData().count(static_cast<const KRUSpreadsheetData*>(object)) > 0; }
// Searches the parameters held by each live object. Sheets are found too, because they are data
// objects that registered themselves.
bool isLiveParameter(const void* object) {
    for (const KRUSpreadsheetData* d : liveData())
        for (int i = 0; i < d->GetNumParameters(); ++i)
            if (d->GetParameter(i) == object) return true;
    return false;
}
// Its constructor runs while this file's globals are initialized and registers both tests with the
// automation layer.
struct PlainClasses {
    PlainClasses() {
        JAM::RegisterPlainClass("Tooling.SpreadsheetData", &isLiveData);
        JAM::RegisterPlainClass("Tooling.SpreadsheetDataParameter", &isLiveParameter);
    }
} g_plainClasses;
}  // namespace

KRUSpreadsheetData::KRUSpreadsheetData() { liveData().insert(this); }
// Erasing is essential, since isLiveParameter reads through each pointer in the set.
KRUSpreadsheetData::~KRUSpreadsheetData() { liveData().erase(this); }

// A copy is a live object in its own right and needs its own entry; the contents are left to the
// assignment.
KRUSpreadsheetData::KRUSpreadsheetData(const KRUSpreadsheetData& other) {
    liveData().insert(this);
    *this = other;
}

KRUSpreadsheetData& KRUSpreadsheetData::operator=(const KRUSpreadsheetData& other) {
    if (this == &other) return *this;
    // Copies are built in locals first, so an exception while copying parameters or sheets leaves
    // this object's old contents in place. Copying a sheet comes back through this operator and so
    // takes in its own sheets.
    std::vector<std::unique_ptr<KRUParameterValue>> copies;
    for (const auto& p : other.m_parameters) copies.push_back(std::make_unique<KRUParameterValue>(*p));
    std::vector<std::unique_ptr<KRUSpreadsheetData>> sheets;
    for (const auto& s : other.m_sheets) sheets.push_back(std::make_unique<KRUSpreadsheetData>(*s));
    m_parameters = std::move(copies);
    m_sheets = std::move(sheets);
    m_file = other.m_file;
    m_row = other.m_row;
    m_images = other.m_images;
    // Objects and mappings are copied as tags, so the copy drives the same model objects as the
    // source.
    m_objects = other.m_objects;
    m_map = other.m_map;
    m_errors = other.m_errors;
    return *this;
}

// The pointer stays good while other parameters are added, as each has its own allocation.
// ClearData, a successful SetDataFile and assignment end its life.
KRUParameterValue* KRUSpreadsheetData::GetParameter(int i) {
    if (i < 0 || i >= GetNumParameters()) return nullptr;
    return m_parameters[static_cast<std::size_t>(i)].get();
}

const KRUParameterValue* KRUSpreadsheetData::GetParameter(int i) const {
    if (i < 0 || i >= GetNumParameters()) return nullptr;
    return m_parameters[static_cast<std::size_t>(i)].get();
}

// Ignores ASCII case and returns the first match in order of adding, so a later parameter of the
// same name is out of reach by name. Sheets are not searched.
KRUParameterValue* KRUSpreadsheetData::FindParameter(const UString& name) {
    for (auto& p : m_parameters)
        if (equalAsciiCase(p->GetName().str(), name.str())) return p.get();
    return nullptr;
}

const KRUParameterValue* KRUSpreadsheetData::FindParameter(const UString& name) const {
    // Dropping const is harmless here: the search changes nothing, and the result becomes const
    // again on return.
    return const_cast<KRUSpreadsheetData*>(this)->FindParameter(name);
}

// Does not look for an existing parameter of that name. The data keeps ownership of the one it
// returns.
KRUParameterValue* KRUSpreadsheetData::AddParameter(const UString& name, int status) {
    m_parameters.push_back(std::make_unique<KRUParameterValue>(name, status));
    return m_parameters.back().get();
}

// The longest column decides: columns of 3 and 2 cells give 3, and the shorter one has no cell for
// row 2.
int KRUSpreadsheetData::GetMemberNum() const {
    int rows = 0;
    for (const auto& p : m_parameters) rows = std::max(rows, p->GetNumCells());
    return rows;
}

// Associated objects and noted errors survive, so a new file can drive the same objects. The map
// goes with its parameters until it is built again.
void KRUSpreadsheetData::ClearData() {
    m_parameters.clear();
    m_sheets.clear();
    m_images.clear();
    m_file.clear();
    m_row = -1;
    m_map.clear();
}

int KRUSpreadsheetData::SetDataFile(const char* file) {
    if (!file) return ERROR_NULL_PTR;
    Spreadsheet::DataFileSheet sheet;
    // Reading into a local sheet before ClearData means that a file that fails to load leaves the
    // present data untouched, apart from the noted error.
    if (int code = Spreadsheet::ReadDataFile(file, &sheet)) return Note(code);
    ClearData();
    m_file = file;
    fill(this, sheet);
    // -1 stands for no selected row; otherwise row 0, whose values fill has just made current.
    m_row = sheet.rows.empty() ? -1 : 0;
    m_images = sheet.images;
    // Further sheets bring their own parameters and rows; their images are
    // listed after the file's own.
    std::vector<const Spreadsheet::DataFileSheet*> pending;
    // These pointers lead into the local sheet, which outlives the loop and is not changed by it.
    for (const auto& s : sheet.sheets) pending.push_back(&s);
    // Goes by index because pending grows inside the loop, which could invalidate iterators.
    // Nested sheets end up in one flat list, level by level: A holding A1, followed by B, gives A,
    // B, A1.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        auto sub = std::make_unique<KRUSpreadsheetData>();
        fill(sub.get(), *pending[i]);
        sub->m_file = m_file;
        sub->m_row = pending[i]->rows.empty() ? -1 : 0;
        sub->m_images = pending[i]->images;
        m_images.insert(m_images.end(), pending[i]->images.begin(), pending[i]->images.end());
        for (const auto& s : pending[i]->sheets) pending.push_back(&s);
        m_sheets.push_back(std::move(sub));
    }
    return 0;
}

const KRUSpreadsheetData* KRUSpreadsheetData::GetSheet(int i) const {
    if (i < 0 || i >= GetNumSheets()) return nullptr;
    return m_sheets[static_cast<std::size_t>(i)].get();
}

KRUSpreadsheetData* KRUSpreadsheetData::GetSheet(int i) {
    if (i < 0 || i >= GetNumSheets()) return nullptr;
    return m_sheets[static_cast<std::size_t>(i)].get();
}

// The new sheet belongs to this object, and its address does not change when more sheets are
// added.
KRUSpreadsheetData* KRUSpreadsheetData::AddSheet() {
    m_sheets.push_back(std::make_unique<KRUSpreadsheetData>());
    return m_sheets.back().get();
}

// With selectRow, a key parameter goes through the row search and brings the row's other values
// along; otherwise just the one value changes. An unknown name is returned here without an entry
// in m_errors.
int KRUSpreadsheetData::UpdateParameter(const UString& name, const UString& value, bool selectRow) {
    const KRUParameterValue* p = FindParameter(name);
    if (!p) return TOOLING_ERR_NO_PARAMETER;
    if (selectRow && p->IsKeyPara()) return EditKeyParameter(name, value);
    return EditParameter(name, value);
}

// Looks for the row in which every key column fits: the edited one its new value, the others their
// current values. With D=10 and L=50 current and rows (10,50), (12,60), (12,50), setting D to 12
// selects row 2. Nothing is changed until a row has matched.
int KRUSpreadsheetData::EditKeyParameter(const UString& name, const UString& value) {
    KRUParameterValue* edited = FindParameter(name);
    if (!edited) return Note(TOOLING_ERR_NO_PARAMETER);
    if (!edited->IsKeyPara()) return Note(TOOLING_ERR_NOT_KEY);
    const int rows = GetMemberNum();
    for (int r = 0; r < rows; ++r) {
        bool match = true;
        for (const auto& p : m_parameters) {
            if (!p->IsKeyPara()) continue;
            const KRUSpreadSheetCell* cell = p->GetCell(r);
            std::string want = p.get() == edited ? value.str() : p->GetValue().str();
            // A missing cell counts as empty text and therefore fits just an empty key value.
            if (!sameKey(cell ? cell->GetValue(0).str() : std::string(), want)) {
                match = false;
                break;
            }
        }
        if (!match) continue;
        // Keeps the caller's spelling: "10.0" is stored as given even if the cell says "10".
        edited->SetValue(value);
        edited->SetUserValue(value);
        for (const auto& p : m_parameters) {
            if (p->IsKeyPara()) continue;
            const KRUSpreadSheetCell* cell = p->GetCell(r);
            // A column too short for this row leaves its parameter empty, and UpdateModel then
            // passes over it instead of keeping the former row's value in play.
            p->SetValue(cell ? cell->GetValue(0) : UString());
        }
        // The first matching row wins if several rows have the same keys.
        m_row = r;
        return 0;
    }
    return Note(TOOLING_ERR_NO_ROW);
}

// Changes this one value with no row search, even for a key parameter. m_row stays, so the current
// values may afterwards differ from those of the row.
int KRUSpreadsheetData::EditParameter(const UString& name, const UString& value) {
    KRUParameterValue* p = FindParameter(name);
    if (!p) return Note(TOOLING_ERR_NO_PARAMETER);
    p->SetValue(value);
    p->SetUserValue(value);
    return 0;
}

// Returns the code it was given so that a return statement can wrap the call; 0 is passed on
// without an entry.
int KRUSpreadsheetData::Note(int code) {
    if (code) m_errors.push_back(UString(ERROR_decode(code)));
    return code;
}

// The caller owns the copies and must delete them. They come in the order own parameters, then
// each sheet's, with that sheet's nested ones directly behind.
void KRUSpreadsheetData::GetParameterNameValues2(std::vector<KRUParameterValue*>* parameters) const {
    parameters->clear();
    for (const auto& p : m_parameters) parameters->push_back(new KRUParameterValue(*p));
    for (const auto& sheet : m_sheets) {
        // A list of its own is needed because the call clears whatever it is given.
        std::vector<KRUParameterValue*> more;
        sheet->GetParameterNameValues2(&more);
        parameters->insert(parameters->end(), more.begin(), more.end());
    }
}

int KRUSpreadsheetData::SetParameterStatus(const UString& name, int status) {
    KRUParameterValue* p = FindParameter(name);
    if (!p) return Note(TOOLING_ERR_NO_PARAMETER);
    p->SetStatus(status);
    return 0;
}

void KRUSpreadsheetData::ResetParameterStatus() {
    for (const auto& p : m_parameters) p->ResetStatus();
}

// Pairs the lists by index up to the end of the shorter one and replaces the former map. One
// parameter may be named several times to drive several expressions.
void KRUSpreadsheetData::MapParameterAndExpression(const std::vector<UString>& names,
                                                   const std::vector<tag_t>& expressions) {
    m_map.clear();
    for (std::size_t i = 0; i < names.size() && i < expressions.size(); ++i) {
        const KRUParameterValue* p = FindParameter(names[i]);
        OM::Object* o = expressions[i] ? TAG_ask_pointer_of_tag(expressions[i]) : nullptr;
        // Unknown parameters and tags that are not expressions are dropped without an error.
        if (!p || !o || !OM::IsSubClass(o->GetClassId(), EXP_expressionClassId)) continue;
        m_map.push_back({p->GetName().str(), expressions[i]});
    }
}

// Either list may be null if the caller wants just the other.
void KRUSpreadsheetData::GetParameterNameValues(std::vector<UString>* names, std::vector<UString>* values) const {
    if (names) names->clear();
    if (values) values->clear();
    for (const auto& p : m_parameters) {
        if (names) names->push_back(p->GetName());
        if (values) values->push_back(p->GetValue());
    }
}

void KRUSpreadsheetData::GetParameterNameValues(std::vector<KRUParameterValue>* parameters) const {
    parameters->clear();
    for (const auto& p : m_parameters) parameters->push_back(*p);
}

void KRUSpreadsheetData::AddAssociatedObject(tag_t object) {
    // Null tags and repeats are ignored. The order of adding is kept and counts, because mapping
    // by name takes the first expression that fits.
    if (object && std::find(m_objects.begin(), m_objects.end(), object) == m_objects.end()) m_objects.push_back(object);
}

void KRUSpreadsheetData::SetAssociatedObjects(const std::vector<tag_t>& objects) {
    m_objects.clear();
    for (tag_t o : objects) AddAssociatedObject(o);
    // The old map may point to expressions of objects that are no longer associated.
    m_map.clear();
}

// Maps by name through the associated objects. Attributes are left out, and a parameter without a
// fitting expression gets no entry and no error.
void KRUSpreadsheetData::MapParameterAndExpression() {
    m_map.clear();
    std::vector<EXP_expression*> exps;
    for (tag_t o : m_objects) addExpressionsOf(o, &exps);
    for (const auto& p : m_parameters) {
        if (p->HasParameterStatus(KRUParameterValue::STATUS_ATTRIBUTE)) continue;
        for (EXP_expression* e : exps) {
            // An imported expression answers to the name it had in its part.
            std::string name = EXP_ask_import_source_name(e);
            if (equalAsciiCase(name.empty() ? EXP_ask_name(e) : name, p->GetName().str())) {
                // Stores the tag instead of the pointer, so UpdateModel looks the object up afresh
                // each time.
                m_map.push_back({p->GetName().str(), OM_ask_object_tag(e)});
                break;
            }
        }
    }
}

// Gives the first entry for the name, or the null tag if there is none; UpdateModel, in contrast,
// serves every entry.
tag_t KRUSpreadsheetData::GetMappedExpression(const UString& parameter) const {
    for (const Mapping& m : m_map)
        if (equalAsciiCase(m.parameter, parameter.str())) return m.expression;
    return NULL_TAG;
}

// Writes the current values into the mapped expressions. Entries whose parameter or object is not
// found, or whose value is empty, are skipped.
int KRUSpreadsheetData::UpdateModel(bool update) {
    for (const Mapping& m : m_map) {
        KRUParameterValue* p = FindParameter(m.parameter);
        OM::Object* o = TAG_ask_pointer_of_tag(m.expression);
        if (!p || !o || p->GetValue().empty()) continue;
        double value = 0;
        if (!parseNumber(p->GetValue().str(), &value)) {
            // Noted ahead of the raise so that the data's own error list has it too. Expressions
            // earlier in the map have already been edited by then.
            Note(TOOLING_ERR_NOT_A_VALUE);
            ERROR_raisef(__FILE__, __LINE__, TOOLING_ERR_NOT_A_VALUE,
                         "The value \"%s\" of the parameter %s is no number", p->GetValue().utf8_str(),
                         m.parameter.c_str());
        }
        auto* exp = static_cast<EXP_expression*>(o);
        PART_part* part = PART_ask_part_of_object(m.expression);
        // Formatting the parsed number gives "10" and "10.0" the same text, so a different
        // spelling alone causes no edit below.
        std::string text = EXP_format_value(value).str();
        if (text != EXP_ask_rhs(exp)) EXP_edit_exp(OM_ask_object_tag(part), exp, text.c_str());
    }
    // One update after all the edits, not one for each expression.
    if (update) return UPDATE_do_update();
    return 0;
}

// Rebuilds the map by name, which discards one set from explicit lists, then edits the expressions
// without running the update.
int KRUSpreadsheetData::Refresh() {
    MapParameterAndExpression();
    return UpdateModel(false);
}

// ---- Part expressions by name -------------------------------------------------

}  // namespace Tooling
}  // namespace Vemo

// Values become right-hand sides as they stand and need not be numbers, unlike in UpdateModel.
int KRU_expression_update(Vemo::PART_part* part, const std::vector<Vemo::UString>& names,
                          const std::vector<Vemo::UString>& values, bool update) {
    using namespace Vemo;
    if (!part) return ERROR_NULL_PTR;
    if (names.size() != values.size()) return ERROR_INVALID_ARGUMENT;
    tag_t partTag = OM_ask_object_tag(part);
    // All names are resolved before the first edit, so an unknown name returns with the part
    // unchanged.
    std::vector<EXP_expression*> exps;
    for (const UString& n : names) {
        EXP_expression* e = EXP_ask_local_exp_of_var(partTag, n.utf8_str());
        if (!e) return Exp::EXP_ERR_UNKNOWN_NAME;
        exps.push_back(e);
    }
    for (std::size_t i = 0; i < exps.size(); ++i)
        if (values[i].str() != EXP_ask_rhs(exps[i])) EXP_edit_exp(partTag, exps[i], values[i].utf8_str());
    return update ? UPDATE_do_update() : 0;
}

namespace Vemo {
namespace Tooling {

// ---- "Tooling.SpreadsheetData" ----------------------------------------------

namespace {

// Common frame of the interface methods: work may use data without testing it, and errors thrown
// inside reach the caller as codes. An Error::Exception keeps its own code, other standard
// exceptions share one.
template <typename F>
int run(KRUSpreadsheetData* data, F work) {
    if (!data) return ERROR_NULL_PTR;
    try {
        return work();
    } catch (const Error::Exception& e) {
        return e.askCode();
    } catch (const std::exception&) {
        return ERROR_STANDARD_EXCEPTION;
    }
}

}  // namespace

SpreadsheetDataInterface::~SpreadsheetDataInterface() = default;

int SpreadsheetDataInterface::Identifier() const { return 0x5d4a7e31; }

// Ends the life of the object together with its parameters and sheets, so pointers obtained from
// it must not be used afterwards. Null is reported as an error.
int SpreadsheetDataInterface::Release(KRUSpreadsheetData* data) const {
    return run(data, [&] {
        delete data;
        return 0;
    });
}

int SpreadsheetDataInterface::SetDataFile(KRUSpreadsheetData* data, const TEXT_s* file) const {
    return run(data, [&] { return file ? data->SetDataFile(TEXT_ask_utf8(file)) : static_cast<int>(ERROR_NULL_PTR); });
}

int SpreadsheetDataInterface::ParameterValues(KRUSpreadsheetData* data, int* count, TEXT_p_t** values) const {
    return run(data, [&] {
        // The cast matters for the lambda's return type, which is deduced and must be the same for
        // each return.
        if (!count || !values) return static_cast<int>(ERROR_NULL_PTR);
        std::vector<std::string> v;
        // Lists this object's own parameters by index; those of its sheets are not included.
        for (int i = 0; i < data->GetNumParameters(); ++i) v.push_back(data->GetParameter(i)->GetValue().str());
        *count = static_cast<int>(v.size());
        *values = texts(v);
        return 0;
    });
}

int SpreadsheetDataInterface::EditKeyParameter(KRUSpreadsheetData* data, const TEXT_s* name,
                                               const TEXT_s* value) const {
    return run(data, [&] {
        if (!name || !value) return static_cast<int>(ERROR_NULL_PTR);
        return data->EditKeyParameter(UString(name), UString(value));
    });
}

int SpreadsheetDataInterface::EditParameter(KRUSpreadsheetData* data, const TEXT_s* name, const TEXT_s* value) const {
    return run(data, [&] {
        if (!name || !value) return static_cast<int>(ERROR_NULL_PTR);
        return data->EditParameter(UString(name), UString(value));
    });
}

int SpreadsheetDataInterface::AddAssociatedObject(KRUSpreadsheetData* data, tag_t object) const {
    return run(data, [&] {
        // A null or repeated tag is ignored by the call, and the method still returns 0.
        data->AddAssociatedObject(object);
        return 0;
    });
}

int SpreadsheetDataInterface::Refresh(KRUSpreadsheetData* data) const {
    // A value that is no number raises in UpdateModel and comes back from here as an error code.
    return run(data, [&] { return data->Refresh(); });
}

// Fills three arrays of equal length in which the same index means the same parameter. With no
// parameters the count is 0 and the arrays are null.
int SpreadsheetDataInterface::ListParameters(KRUSpreadsheetData* data, int mode, int* count, TEXT_p_t** kinds,
                                             TEXT_p_t** names, TEXT_p_t** values) const {
    return run(data, [&] {
        if (!count || !kinds || !names || !values) return static_cast<int>(ERROR_NULL_PTR);
        *count = 0;
        *kinds = *names = *values = nullptr;
        // Checked after the outputs have been reset, so a caller with another mode gets 0 and null
        // arrays next to the error.
        if (mode != 1) return static_cast<int>(TOOLING_ERR_LIST_MODE);
        std::vector<std::string> k, n, v;
        for (int i = 0; i < data->GetNumParameters(); ++i) {
            const KRUParameterValue* p = data->GetParameter(i);
            // The order of the tests decides: an attribute gets an empty kind even if it is a key,
            // and a key with a hidden value is listed as "KEY".
            k.push_back(p->HasParameterStatus(KRUParameterValue::STATUS_ATTRIBUTE) ? ""
                        : p->IsKeyPara()                                          ? "KEY"
                        : p->HasHiddenValue()                                     ? "HIDDEN"
                                                                                  : "PARAMETER");
            n.push_back(p->GetName().str());
            v.push_back(p->GetValue().str());
        }
        *count = static_cast<int>(n.size());
        *kinds = texts(k);
        *names = texts(n);
        *values = texts(v);
        return 0;
    });
}

namespace {
// Stands ahead of g_class so that it is constructed before it is registered.
const SpreadsheetDataInterface g_interface;
// The class is known to the automation layer by name; its operations are
// reached through the interface only, so both forms are the same object.
JAM::ClassInitializer g_class("Tooling.SpreadsheetData", const_cast<SpreadsheetDataInterface*>(&g_interface),
                              const_cast<SpreadsheetDataInterface*>(&g_interface));
}  // namespace

// The object is static and shared by all callers, who must not delete it.
const SpreadsheetDataInterface* AskSpreadsheetDataInterface() { return &g_interface; }

// ---- "Tooling.ToolingSession" -----------------------------------------------

ToolingSessionInterface::~ToolingSessionInterface() = default;

int ToolingSessionInterface::Identifier() const { return 0x5d4a7e32; }

// The caller owns the new object and gives it back through SpreadsheetDataInterface::Release. It
// has no parameters until a file is set or some are added.
int ToolingSessionInterface::ConstructSpreadsheetData(KRUSpreadsheetData** data) const {
    if (!data) return ERROR_NULL_PTR;
    *data = new KRUSpreadsheetData;
    return 0;
}

namespace {
const ToolingSessionInterface g_toolingSession;
JAM::ClassInitializer g_toolingSessionClass("Tooling.ToolingSession", const_cast<ToolingSessionInterface*>(&g_toolingSession),
                                     const_cast<ToolingSessionInterface*>(&g_toolingSession));
}  // namespace

const ToolingSessionInterface* AskToolingSessionInterface() { return &g_toolingSession; }

}  // namespace Tooling
}  // namespace Vemo
