// Hand-written members of Vemo::Ship::BasicDesign::EdgeReinforcement: flat
// bars or profiles of one stock laid along the free edges of plates, standing
// on the edge or running on the plate face at a distance from it. Each loop
// of the edge section gives one chain of traces and its own solids.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <utility>
#include <vector>

#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "vemo/offset_curve_face_data.h"

// Where the reinforcement lies ("Features.ShipDesign.EdgeReinforcementBuilder.Types").
enum JA_EDGE_REINFORCEMENT_BUILDER_types : int {
    JA_EDGE_REINFORCEMENT_BUILDER_types_OnEdge = 0,
    JA_EDGE_REINFORCEMENT_BUILDER_types_OnFace = 1
};
// How its stock is turned about the path
// ("Features.ShipDesign.EdgeReinforcementBuilder.OrientationMethods").
enum JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods : int {
    JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods_Horizontal = 0,
    JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods_Vertical = 1,
    JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods_SpecifyAngle = 2
};

namespace Vemo {
class SC_loop;
}  // namespace Vemo
#else
public:
    char* ask_journal_class_name() const;
    char* ask_name_prefix() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::BasicDesign::EdgeReinforcement"; }
    Vemo::UString GetName() override { return "EdgeReinforcementSystem"; }

    // Per loop of the edges: its offset curves, trimmed and labelled by the
    // loop's first edge.
    void CreateCurves(std::vector<tag_t>& curves) override;
    // Per loop of the edges: the profile solids along the loop (on the
    // edge) or along its offset curves (on the face). The solids always
    // follow the edges; the flag changes nothing.
    void CreateSolidBodies(std::vector<int>& bodies, bool regenerate) override;
    // The solids of the first pair's curves on the plate body of the first
    // kernel edge.
    void CreateSolidBodiesWithCurveAndStock(std::vector<std::pair<std::vector<tag_t>, tag_t>>& pairs,
                                            std::vector<int>& edges, Vemo::Ship::StiffenerStock* stock,
                                            tag_t stockData, std::vector<int>& bodies) override;
    // The stock; an edge reinforcement has no spreadsheet stock.
    void GetStock(Vemo::Ship::StiffenerStock** stock, tag_t* stockData) const override;
    // Takes the stock (adopting its sketch feature as a slave of the record)
    // or, for none, lets go of the current one without deleting it. A
    // spreadsheet stock is refused: the reinforcement cannot hold one.
    void SetStock(Vemo::Ship::StiffenerStock* stock, tag_t stockData, Vemo::FEATURE_RECORD* record) override;
    // No structure; the kernel edges of every loop, each once.
    void GetShipStructure(tag_t* first, std::vector<int>& edges) const override;
    void CopyBuildInfo(ProfileSystem* from) override;

    // The model edges of a loop of the edges, in loop order: linked
    // entities resolved, edge references to their edges, anything else
    // passed over.
    void GetEdgesFromLoop(const Vemo::SC_loop& loop, std::vector<tag_t>& edges) const;
    // The offset curves of a loop on the face of its first edge: the offset
    // on the face, or the stock's thickness inside the edge on the edge.
    void CreateOffsetCurveFromLoop(const Vemo::SC_loop& loop, std::vector<tag_t>& curves) const;
    // Curves offset on the faces by the signed distance, positive onto the
    // faces; the host's status (0 when made).
    int CreateOffsetCurve(const std::vector<tag_t>& curves, const std::vector<tag_t>& faces, double distance,
                          bool extendOpen, const double tolerances[2], std::vector<tag_t>& out) const;
    // The curves the offset service made, as curves of the work part;
    // whether the section was closed.
    void AskAllOffsetCurves(const OCF_appl_data_s* data, bool* closed, std::vector<tag_t>& out) const;
    // The mounting angle (degrees) of profiles along the curve on the body.
    double MountingAngle(tag_t curve, int plateBody) const;
#endif
