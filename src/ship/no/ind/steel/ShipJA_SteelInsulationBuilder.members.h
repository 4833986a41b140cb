// Hand-written members of Vemo::ShipJA::SteelInsulationBuilder: collects the
// steel faces, the material row, the thickness and the boundary regions of a
// steel insulation, checks them, previews the layer and creates or edits
// the feature.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

namespace Vemo {
namespace Ship {
class SteelInsulation;
}
namespace ShipJA {
class SteelInsulationBoundaryBuilder;
}
}  // namespace Vemo
#else
public:
    // Own operations.
    // Builds the layer of the builder's inputs into the vector (kernel
    // bodies) on a temporary feature; the model keeps only those bodies. 0
    // or the code of the failure, the vector then empty.
    virtual int PreviewBody(std::vector<tag_t>& bodies);
    // Whether the collected faces make one sheet (none or one always do).
    virtual bool CheckFaceAdjacent();
    // Whether the n boundary objects close a region on the collected faces;
    // fills each boundary's handle origin and direction.
    virtual bool CheckBoundaryLoop(int n, const tag_t* boundaries, std::vector<Vemo::Math::Point3>& points,
                                   std::vector<Vemo::Math::Vector3>& vectors);
    // Whether the edge bounds the collected faces: exactly one of its faces
    // is one of them.
    virtual bool CheckEdgeBoundaryValidity(tag_t edge);
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    // Writes the builder into the feature: mode 1 edits the feature's own
    // objects, mode 0 with `copy` fills a new feature with copies, mode 0
    // without it lends the builder's objects (the preview).
    virtual void ToParms(int mode, bool copy, Vemo::Ship::SteelInsulation* insulation);
    virtual void FromParms(Vemo::Ship::SteelInsulation* insulation);

    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    char* ask_journal_class_name() const override;

    // A new boundary region for this builder; the caller adds it to the
    // boundary list.
    SteelInsulationBoundaryBuilder* CreateSteelInsulationBoundary();

    // The builder's own objects, for the automation layer and dialogs.
    Vemo::SC_collector* SteelFaces() const { return m_steelFaces; }
    Vemo::EXP_expression* Thickness() const { return m_thickness; }
    Vemo::UICOMPJA_list* BoundaryList() const { return m_boundaryList; }
    Vemo::EXP_expression* InsulationHeight() const { return m_insulationHeight; }
    Vemo::EXP_expression* OffsetSeedExp() const { return m_offsetSeedExp; }

private:
    std::vector<SteelInsulationBoundaryBuilder*> Boundaries() const;
#endif
