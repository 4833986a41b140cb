// Hand-written members of Vemo::Ship::RollingLine: the feature's answers to
// the feature manager, the update that runs a surface-line engine over the
// selected faces, and the marks and display of the curves it keeps.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "vemo/surface_line.h"
namespace Vemo {
class FEATURE_RECORD;
}
#else
public:
    Vemo::UString GetName() override;
    virtual const char* ask_ui_class_name() const { return "Vemo::ShipUI::RollingLine"; }
    virtual const char* ask_icon() const { return "orvo_ship_rollingline"; }
    // New host strings (SM_free).
    char* ask_journal_class_name() const;
    virtual char* ask_name_prefix() const;

    // The update: 0, or the code of the failure (672086 when no curve
    // results; the previous curves then stay as they were).
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int mode, int, int, OM::Set* set) override;
    // Runs the engine the type and method choose over the faces and makes
    // its curves the feature's; raises 672086 with a diagnostic when the
    // engine gives none.
    void CreateCurves(Vemo::FEATURE_RECORD* record, int mode);
    // The engine of the feature's inputs (null for a manual method no engine
    // answers). The caller deletes it.
    Vemo::ModlCurve::SurfaceLineEngine* CreateEngine() const;
    void UpdateOutputCurves(const std::vector<tag_t>& oldCurves, const std::vector<tag_t>& newCurves) override;
    // The largest chord depth of the last update (part units).
    double AskMaximumChordDepth() const { return m_maximumChordDepth; }
    // Forgets the objects a preview lent it (collector, direction, point,
    // expressions) and its output list, so that deleting it deletes none of
    // them.
    void ReleaseReferences();
    // The rule-language instance's values taken over (conversion).
    void ConvertZrParms(Vemo::FEATURE_RECORD* record);
    // The conversion's roundings: to hundredths (floor(100 v + 0.5) / 100),
    // and by the distance tolerance t (unchanged for t <= 1e-10, hundredths
    // for t >= 0.9999999999, else the nearest multiple of t).
    static double RoundToHundredths(double value);
    static double RoundByTolerance(double value, double tolerance);
#endif
