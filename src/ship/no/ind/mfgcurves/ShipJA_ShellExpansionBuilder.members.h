// Hand-written members of Vemo::ShipJA::ShellExpansionBuilder: the inputs of
// a shell expansion, their validation and commit, and the development the
// feature's update runs through a builder of its own.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/definition/Ship_ShipGridSorter.h"
#include "ship/no/ind/mfgcurves/Ship_ShellExpansion_Data.h"
#include "vemo/csys.h"
namespace Vemo {
namespace Ship {
class ShellExpansion;
}
}  // namespace Vemo
using Vemo::Ship::ShellExpansionCurveSet;
using Vemo::Ship::ShellExpansionPlaneMap;
using Vemo::Ship::ShipGridSorter;
#else
public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    // Writes the inputs into the parameters of the builder's record.
    virtual void TransferBuilderDataToFrec();
    // Runs the whole development for the builder's record (steps 1 to 8).
    virtual void UpdateShellExpansion();
    // Takes the inputs of the record: its collector and section themselves,
    // its planes into the selections, switches and numbers.
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);

    // The grid reference set of the work part ("GSD_GRID", else the set
    // named after the part); NULL_TAG when there is none.
    static tag_t FindGridReferenceSet();

    // Frees the run's heap and kernel data (grid sorter, maps, kernel
    // copies). A builder made for one update calls it when the run ends,
    // whatever the outcome: a failed update is undone, and the builder
    // object then goes without being destroyed.
    void ReleaseRunTimeData();

private:
    virtual void SetupShipData();
    virtual CSYS_s GetShipCSys();
    virtual void CreateHullSheetBody();
    virtual void TrimHullSheetBody();
    virtual void SetupCurveData();
    virtual void SetupIntersectionPlanes();
    virtual void IntersectHullWithPlanes();
    virtual void DevelopIntersectionCurves();
    virtual void GenerateShellExpansionCurves();

    Vemo::Ship::ShellExpansion* Feature() const;
    // Trims the hull sheet to one side of a grid plane (direction 1 x,
    // 2 y, 3 z, position in part units); raises when the sheet goes.
    void TrimWithPlane(int direction, double position, bool keepFront);
    // Releases the working data of a run (also on a failed run).
    void ReleaseWorkingData();
    // Maps one curve record into the drawing: the new curve, or NULL_TAG.
    tag_t MapCurve(const Vemo::Ship::ShellExpansionCurveData& record);
#endif
