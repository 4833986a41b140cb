// Hand-written members of Vemo::Ship::InverseBendingLines: the settings of
// the inverse bending lines of one bent profile, the profile and diagram
// coordinate system they are made for, and the feature manager's hooks over
// what the feature owns.
#if defined(KEELFORM_SCHEMA_PROLOGUE)
#include <vector>

#include "vemo/csys.h"
#include "vemo/exp.h"
namespace Vemo {
class FEATURE_RECORD;
}
#elif defined(KEELFORM_SCHEMA_CLASS_HEAD)
    enum MethodType { Automatic = 0, NumberOfCurves = 1, FillingCoefficient = 2 };
    enum NeutralMethodType { BaseLine = 0, CenterLine = 1, NeutralAxis = 2 };
    enum MeasureType { LeftToRight = 0, RightToLeft = 1 };
#else
public:
    // The diagram's coordinate system: origin and rows x, y, z.
    struct Csys {
        double origin[3];
        double matrix[9];
    };

    Vemo::UString GetName() override;
    virtual const char* ask_ui_class_name() const { return "Vemo::ShipUI::InverseBendingLines"; }
    virtual const char* ask_icon() const { return "orvo_ship_inverse_bending"; }
    // New host strings (SM_free).
    char* ask_journal_class_name() const;
    virtual char* ask_name_prefix() const;

    // True when the record exists and its parameters are of this class.
    static bool IsInverseBendingLinesFeature(Vemo::FEATURE_RECORD* record);
    // True when the part that owns the feature is in millimetres.
    bool IsPartMetric() const;

    // The profile body: an occurrence is replaced by its prototype; 0 clears it.
    virtual void SetProfileTag(tag_t body);
    // The body behind the stored reference, 0 when unset.
    virtual tag_t GetProfileTag() const;
    // The reference coordinate system's origin and axes; origin 0 and the
    // identity without one.
    virtual Csys AskCsysCoords() const;

    // Whether the extension is applied in this update (the update decides
    // it before the engine runs).
    bool AskApplyExtension() const { return m_applyExtension; }

    // The expressions' values (part units), 0 for one that is unset.
    double AskOverlap() const { return ValueOf(m_overlap); }
    double AskGridSpacing() const { return ValueOf(m_gridSpacing); }
    double AskLowerMargin() const { return ValueOf(m_lowerMargin); }
    double AskUpperMargin() const { return ValueOf(m_upperMargin); }
    double AskExtension() const { return ValueOf(m_extension); }

    // Every object the feature owns as a child: curve outputs that are
    // lines, label, diagram and table objects, the bending lines' diagram
    // curves.
    std::vector<tag_t> OwnedChildren() const;

private:
    static double ValueOf(const Vemo::EXP_expression* expression);
#endif
