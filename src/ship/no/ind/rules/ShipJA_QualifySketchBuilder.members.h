// Hand-written members of Vemo::ShipJA::QualifySketchBuilder: the command
// that qualifies a library sketch part (role curves, anchor points, the
// registration row and the parameter spreadsheet).
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/jam_list.h"
#include "vemo/selection.h"
namespace Vemo {
namespace Ship {
class QualifySketchUtils;
}
namespace ShipJA {
class AnchorPoint;
}
}  // namespace Vemo
#else
public:
    Vemo::SELECT_OBJECT* GetSelectTopLine() const { return m_topLine; }
    Vemo::SELECT_OBJECT* GetSelectMoldLine() const { return m_moldLine; }
    Vemo::SELECT_OBJECT* GetSelectBaseLine() const { return m_baseLine; }
    Vemo::SELECT_OBJECT* GetSelectOpposingMoldLine() const { return m_opposingMoldLine; }
    Vemo::SELECT_OBJECT* GetSelectShearLine() const { return m_shearLine; }
    Vemo::SELECT_OBJECT* GetSelectTaperLine() const { return m_taperLine; }
    Vemo::UICOMPJA_list* GetModelList() const { return m_anchorPoints; }
    Vemo::Ship::QualifySketchUtils* GetUtils() const {
        return static_cast<Vemo::Ship::QualifySketchUtils*>(m_qualifySketchUtils);
    }
    virtual int OpenRegistrationSpreadSheetToEdit();
    virtual int ReloadRegisterSpreadSheet();
    virtual int OpenPartFile();
    virtual int ValidateCurves();
    virtual int ValidateSketchCurves();
    virtual int ValidatePartAttributes();
    virtual int OpenParameterSpreadSheetToEdit();
    virtual int ReloadParameterSpreadSheet();
    virtual int ValidateParameterSpreadSheet();
    virtual int ReloadTable();
    virtual int UpdateSketch();
    virtual int PreviewLeftImage();
    virtual int PreviewRightImage();
    // A new anchor point of the builder's part. The model list does not take
    // it: a dialog or journal appends it to the list itself, and a replayed
    // journal would otherwise list it twice.
    Vemo::ShipJA::AnchorPoint* CreateNewAnchorPoint();
    // Puts an attribute of the type (1 integer, 2 real, 3 string, 4 logical,
    // 5 date) on the entity, replacing one of the same title and type: with a
    // category (non-empty) a categorised attribute, the name not used;
    // without one a plain attribute, and a name given becomes the entity's.
    // -1 without changing anything for no entity, no title or no value (null
    // texts); an unknown type is ERROR_INVALID_ARGUMENT.
    int AssignAttribute(tag_t entity, const char* category, const char* title, const char* value, int type,
                        const char* name);
    // Takes an attribute off the entity: with a category the one of that
    // category, title and type, when the entity carries it; without one the
    // string attribute of the title, and a point that it marked as an anchor
    // point ("ANCHOR_POINT" or "DEFAULT_ANCHOR_POINT", any case) loses its
    // name with it. -1 without changing anything for no entity or title.
    int RemoveAttribute(tag_t entity, const char* category, const char* title, int type);
    // The checks a commit needs passed, run afresh (the role curves are
    // validated again): 0, or the code of the first that fails, with a text
    // naming the workbook where one is at fault (empty for the code's own).
    int CheckQualification(std::string* text);
    // The flags of the checks, as a journal reads them.
    bool IsValidRegFile() const;
    bool IsValidParaFile() const;
    bool IsValidRoleLine(int role) const;  // 0 top .. 5 taper, in the order of the selections
    bool IsBaseShearLineParallel() const;
    int validate_nothrow() override;
    tag_t commit() override;
    char* ask_journal_class_name() const override;

private:
    // Folder and file joined into one path (product-data management: the
    // file text alone, an item name).
    std::string JoinedPath(const char* folder, const char* file) const;
#endif
