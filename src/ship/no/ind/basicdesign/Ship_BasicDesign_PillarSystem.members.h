// Hand-written members of Vemo::Ship::BasicDesign::PillarSystem: pillars
// between point pairs, or found where two intersecting ship structures meet
// and run along the pillar direction to the nearest limiting structure, kept
// as labelled axis curves and swept with the library section by the pillar
// maker.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <utility>
#include <vector>

#include "vemo/math.h"

enum JA_PILLAR_SYSTEM_BUILDER_Types : int {
    JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure = 0,
    JA_PILLAR_SYSTEM_BUILDER_Types_Points = 1
};
#else
public:
    char* ask_journal_class_name() const;
    char* ask_name_prefix() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::BasicDesign::PillarSystem"; }
    Vemo::UString GetName() override;

    void CreateCurves(std::vector<tag_t>& curves) override;
    // Fresh axes (previews, temporary) or the output curves (updates), swept
    // with the section of the stock data.
    void CreateSolidBodies(std::vector<int>& bodies, bool regenerate) override;
    // One pillar body per axis of the first pair's curves; `extra` and
    // `stock` are not used.
    void CreateSolidBodiesWithCurveAndStock(std::vector<std::pair<std::vector<tag_t>, tag_t>>& pairs,
                                            std::vector<int>& extra, Vemo::Ship::StiffenerStock* stock,
                                            tag_t stockData, std::vector<int>& bodies) override;
    // No stiffener stock; the stock data.
    void GetStock(Vemo::Ship::StiffenerStock** stock, tag_t* stockData) const override;
    void SetStock(Vemo::Ship::StiffenerStock* stock, tag_t stockData, Vemo::FEATURE_RECORD* record) override;
    // Direction, orientation angle (the same object) and tolerances.
    void CopyBuildInfo(ProfileSystem* from) override;

    // A line per point pair whose two points are set.
    void CreateCurvesByPoints(std::vector<tag_t>& curves);
    // A line from each foot of each pair of intersecting structures (j < i,
    // i ascending) to the limit ahead of it. With `firstOnly` nothing is
    // made: the first foot that reaches a limit goes to `first`. Whether a
    // line was made (a foot found).
    bool CreateCurvesByIntersectionPoints(std::vector<tag_t>& curves, bool firstOnly, Vemo::Math::Point3* first);
    // The pillar feet of two model entities: where two curves or edges
    // meet, where a curve meets a body, or, for two bodies, the end of each
    // meeting curve with the shorter way to a limit (its end on a tie).
    static void GetIntersectionPoints(tag_t a, tag_t b, std::vector<tag_t>& limiting, tag_t direction,
                                      double tolerances[2], std::vector<Vemo::Math::Point3>& points);
    // The nearest point of a limiting object on the line through `from`
    // along the direction, lying ahead of `from` by more than the first
    // tolerance; false (nothing written) when there is none or no direction.
    static bool FindProjectPointToLimitting(const Vemo::Math::Point3* from, Vemo::Math::Point3* to,
                                            std::vector<tag_t>& limiting, tag_t direction, const double* tolerances,
                                            tag_t* hit);
    // The same with this system's limits, direction and tolerances.
    bool FindProjectPoint(const Vemo::Math::Point3* from, Vemo::Math::Point3* to, tag_t* hit);
    // The first pillar's start and unit direction; false when there is none.
    bool GetFirstPillarInfo(Vemo::Math::Point3* start, Vemo::Math::Vector3* direction);
    // The model entities of the limiting ship structures, in order.
    std::vector<tag_t> AskLimitingEntities() const;
    // The sketch feature of the section: the stock data when it is one, else
    // the first sketch feature among its slaves; 0 without.
    static tag_t AskSectionSketch(tag_t stockData);
#endif
