// Spreadsheet data of the tooling layer: named parameters, each holding one
// cell per row of a table and a current value, with the states a parameter
// can have. Readers of registration workbooks fill one row by row and query
// it by parameter. Loaded from a data file (vemo/spreadsheet.h,
// Spreadsheet::ReadDataFile), it is a choice of parameter rows that drives
// objects of the model: its associated objects, whose expressions of the
// parameters' names take the current values.
//
// The data is not an object of the object manager: undo does not restore it,
// and its owner keeps what it needs to rebuild it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "vemo/jam.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

// Host codes of the spreadsheet data (block 780000..780999 of the tooling layer).
enum {
    TOOLING_ERR_NO_PARAMETER = 780003,  // the data has no parameter of that name
    TOOLING_ERR_NOT_KEY = 780004,       // a key edit of a parameter that is no key
    TOOLING_ERR_NO_ROW = 780005,        // no row has the key values asked for
    TOOLING_ERR_NOT_A_VALUE = 780006,   // a value for an expression that is no number
    TOOLING_ERR_LIST_MODE = 780007      // a parameter listing of a kind the data does not give
};

namespace Vemo {
class PART_part;
namespace Tooling {

// One cell of a parameter: its values (a cell of a table holds one).
class KRUSpreadSheetCell {
public:
    KRUSpreadSheetCell() = default;
    explicit KRUSpreadSheetCell(const UString& value) { m_values.push_back(value); }
    int GetNumValues() const { return static_cast<int>(m_values.size()); }
    // The i-th value; "" outside the values.
    UString GetValue(int i = 0) const;
    void AddValue(const UString& value) { m_values.push_back(value); }

private:
    std::vector<UString> m_values;
};

class KRUParameterValue {
public:
    // Parameter states (bits of the status).
    enum { STATUS_KEY = 4, STATUS_HIDDEN = 8, STATUS_ATTRIBUTE = 32 };

    explicit KRUParameterValue(const UString& name, int status = 0)
        : m_name(name), m_status(status), m_ownStatus(status) {}
    const UString& GetName() const { return m_name; }
    const UString& GetParameterName() const { return m_name; }
    int GetStatus() const { return m_status; }
    int GetParameterStatus() const { return m_status; }
    // The status as a caller set it; ResetStatus returns to the parameter's
    // own (its data file's).
    void SetStatus(int status) { m_status = status; }
    void ResetStatus() { m_status = m_ownStatus; }
    bool HasParameterStatus(int bits) const { return (m_status & bits) == bits && bits != 0; }
    bool IsKeyPara() const { return HasParameterStatus(STATUS_KEY); }
    bool HasHiddenValue() const { return HasParameterStatus(STATUS_HIDDEN); }

    int GetNumCells() const { return static_cast<int>(m_cells.size()); }
    // The cell of a row; null outside the rows.
    const KRUSpreadSheetCell* GetCell(int row) const;
    void AppendCell(const KRUSpreadSheetCell& cell) { m_cells.push_back(cell); }
    // The current value: the chosen row's cell, or what an edit gave.
    const UString& GetValue() const { return m_value; }
    const UString& GetCurrentValue() const { return m_value; }
    void SetValue(const UString& value) { m_value = value; }
    // The value a user gave (through an edit), empty when none: a row chosen
    // later changes the current value but not what the user typed.
    const UString& GetUserValue() const { return m_userValue; }
    void SetUserValue(const UString& value) { m_userValue = value; }
    // Becomes a copy of the other parameter.
    void copy(const KRUParameterValue& other) { *this = other; }

private:
    UString m_name;
    int m_status = 0;
    int m_ownStatus = 0;
    std::vector<KRUSpreadSheetCell> m_cells;
    UString m_value;
    UString m_userValue;
};

class KRUSpreadsheetData {
public:
    KRUSpreadsheetData();
    ~KRUSpreadsheetData();
    // A copy has copies of the parameters, images and further sheets, and
    // the same associated objects.
    KRUSpreadsheetData(const KRUSpreadsheetData& other);
    KRUSpreadsheetData& operator=(const KRUSpreadsheetData& other);

    int GetNumParameters() const { return static_cast<int>(m_parameters.size()); }
    // The i-th parameter; null outside them.
    KRUParameterValue* GetParameter(int i);
    const KRUParameterValue* GetParameter(int i) const;
    // The first parameter of the name, compared ignoring ASCII case; null when none.
    KRUParameterValue* FindParameter(const UString& name);
    const KRUParameterValue* FindParameter(const UString& name) const;
    // A new parameter at the end.
    KRUParameterValue* AddParameter(const UString& name, int status = 0);
    // The number of rows: the most cells any parameter has.
    int GetMemberNum() const;
    // Forgets the parameters, the data file, its images and further sheets;
    // the associated objects stay.
    void ClearData();

    // Loads a data file ("<file>" or "<file>::<sheet>"): its parameters with
    // their statuses and rows, the first row chosen. Returns 0, or the
    // reader's code with the data unchanged.
    int SetDataFile(const char* file);
    const std::string& GetDataFile() const { return m_file; }
    // The chosen row, -1 when the data has none.
    int GetCurrentRow() const { return m_row; }
    const std::vector<std::string>& GetLegendImages() const { return m_images; }
    int GetNumSheets() const { return static_cast<int>(m_sheets.size()); }
    const KRUSpreadsheetData* GetSheet(int i) const;
    KRUSpreadsheetData* GetSheet(int i);
    // A new empty further sheet at the end, owned by this data.
    KRUSpreadsheetData* AddSheet();

    // Sets a key parameter and chooses the first row whose key cells equal
    // the key values (numbers compared as numbers); the other parameters take
    // that row's cells. Without such a row nothing changes and the result is
    // TOOLING_ERR_NO_ROW; TOOLING_ERR_NO_PARAMETER and TOOLING_ERR_NOT_KEY
    // refuse names that are no key parameter.
    int EditKeyParameter(const UString& name, const UString& value);
    // Sets the value of a parameter (TOOLING_ERR_NO_PARAMETER when there is none).
    int EditParameter(const UString& name, const UString& value);
    // Sets the value of a parameter of this sheet: with `selectRow` a key
    // parameter is edited as by EditKeyParameter (its row chosen, the other
    // parameters taking that row's cells), any other parameter, and a key
    // parameter without `selectRow`, as by EditParameter. Returns 0 or the
    // code of that edit.
    int UpdateParameter(const UString& name, const UString& value, bool selectRow);
    // Names and current values, in parameter order.
    void GetParameterNameValues(std::vector<UString>* names, std::vector<UString>* values) const;
    void GetParameterNameValues(std::vector<KRUParameterValue>* parameters) const;
    // New copies of every parameter, this sheet's and then its further
    // sheets', in order; the caller deletes them.
    void GetParameterNameValues2(std::vector<KRUParameterValue*>* parameters) const;
    // Sets the status of the parameter of the name (TOOLING_ERR_NO_PARAMETER
    // when none); ResetParameterStatus gives every parameter its own again.
    int SetParameterStatus(const UString& name, int status);
    void ResetParameterStatus();
    // Messages of the operations that failed since the last ClearErrors
    // (edits, data files, model updates), oldest first.
    const std::vector<UString>& GetErrors() const { return m_errors; }
    void ClearErrors() { m_errors.clear(); }

    // The objects the data drives (feature records, sketches or expressions).
    void AddAssociatedObject(tag_t object);
    const std::vector<tag_t>& GetAssociatedObjects() const { return m_objects; }
    void SetAssociatedObjects(const std::vector<tag_t>& objects);
    // Pairs each parameter that is no object attribute with the expression of
    // its name (ASCII case ignored; an imported expression answers to its
    // source name) among the associated objects' expressions:
    // an expression object itself, the expressions of a sketch and of the
    // sketch of a feature record. A parameter without one drives nothing.
    void MapParameterAndExpression();
    // Pairs the named parameters with the given expressions (both lists in
    // the same order; a name without parameter, a null or dead tag pairs
    // nothing), in place of what the associated objects' names would give.
    void MapParameterAndExpression(const std::vector<UString>& names, const std::vector<tag_t>& expressions);
    // The expression paired with the parameter, NULL_TAG when none.
    tag_t GetMappedExpression(const UString& parameter) const;
    // Sets each paired expression to its parameter's value. A value is a
    // number in the C locale's form and reaches the expression as that number
    // (in the expression's unit), never as a formula; an empty value leaves
    // its expression alone. The first value that is no number stops the
    // update with TOOLING_ERR_NOT_A_VALUE (expressions set before it stay
    // set). With `update` the host's update runs afterwards. Returns 0 or the
    // code.
    int UpdateModel(bool update);
    // MapParameterAndExpression, then UpdateModel(false).
    int Refresh();

private:
    struct Mapping {
        std::string parameter;
        tag_t expression;
    };
    std::vector<std::unique_ptr<KRUParameterValue>> m_parameters;
    std::string m_file;
    int m_row = -1;
    std::vector<std::string> m_images;
    std::vector<std::unique_ptr<KRUSpreadsheetData>> m_sheets;
    std::vector<tag_t> m_objects;
    std::vector<Mapping> m_map;
    std::vector<UString> m_errors;
    int Note(int code);
};

// The automation class "Tooling.SpreadsheetData": the operations through
// which a module drives spreadsheet data. The host hands its unjournalled
// interface out by class name (JAM::ClassInitializer::GetUnjournalledInterface);
// every operation returns 0 or a code, and a null data object is ERROR_NULL_PTR.
class SpreadsheetDataInterface : public JAM::IJAInterface {
public:
    virtual ~SpreadsheetDataInterface();
    virtual int Identifier() const;
    // Ends the data's life; the caller forgets the pointer.
    virtual int Release(KRUSpreadsheetData* data) const;
    virtual int SetDataFile(KRUSpreadsheetData* data, const TEXT_s* file) const;
    // The current values: a host-memory array of new texts (null for none).
    virtual int ParameterValues(KRUSpreadsheetData* data, int* count, TEXT_p_t** values) const;
    virtual int EditKeyParameter(KRUSpreadsheetData* data, const TEXT_s* name, const TEXT_s* value) const;
    virtual int EditParameter(KRUSpreadsheetData* data, const TEXT_s* name, const TEXT_s* value) const;
    virtual int AddAssociatedObject(KRUSpreadsheetData* data, tag_t object) const;
    virtual int Refresh(KRUSpreadsheetData* data) const;
    // Mode 1 lists the current parameters: per parameter a kind ("KEY",
    // "HIDDEN", "PARAMETER"; "" for an object attribute), its name and its
    // value, in three host-memory arrays of new texts (null for none). Other
    // modes are TOOLING_ERR_LIST_MODE.
    virtual int ListParameters(KRUSpreadsheetData* data, int mode, int* count, TEXT_p_t** kinds, TEXT_p_t** names,
                               TEXT_p_t** values) const;
};

// The unjournalled interface of "Tooling.SpreadsheetData".
const SpreadsheetDataInterface* AskSpreadsheetDataInterface();

// The automation class "Tooling.ToolingSession": where spreadsheet data
// comes from. ConstructSpreadsheetData makes a new, empty data object that
// the caller ends with "Tooling.SpreadsheetData"'s Release.
class ToolingSessionInterface : public JAM::IJAInterface {
public:
    virtual ~ToolingSessionInterface();
    virtual int Identifier() const;
    virtual int ConstructSpreadsheetData(KRUSpreadsheetData** data) const;
};
const ToolingSessionInterface* AskToolingSessionInterface();

}  // namespace Tooling
}  // namespace Vemo

// Sets expressions of the part by name to the values (formula texts), each
// only when it differs; with `update` the host's update runs afterwards.
// Returns 0, the code of the first name the part has no expression of
// (EXP_ERR_UNKNOWN_NAME) before anything is set, or the update's code.
int KRU_expression_update(Vemo::PART_part* part, const std::vector<Vemo::UString>& names,
                          const std::vector<Vemo::UString>& values, bool update);
