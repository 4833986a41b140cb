// Hand-written members of Vemo::Ship::BasicDesign::SubProfile: the stretch of
// a profile system's trace between two seam points, held by a profile system
// of the parent's kind with its own stock.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "vemo/math.h"
#else
public:
    int GetType() const override { return 1; }
    Vemo::Math::Point3 GetStartPoint() const;
    Vemo::Math::Point3 GetEndPoint() const;
    void SetStartPoint(const Vemo::Math::Point3* point);
    void SetEndPoint(const Vemo::Math::Point3* point);
    void GetAllCurves(std::vector<tag_t>& curves) const;
    bool IsInEdit() const { return m_inEdit; }
    // The piece's own profile system (its trimmed curves and its stock).
    Vemo::Ship::BasicDesign::ProfileSystem* AskProfileSystem() const { return m_profileSystem; }
    // Trims copies of the parent's curves to the piece's end points and
    // makes the piece's solids with its own stock (or the parent's).
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int a, int b, int c, OM::Set* set) override;
    void SearchForExactMatch(SubSystems* owner, std::vector<double>& startParms,
                             std::vector<Vemo::Math::Point3>& startPoints, std::vector<double>& endParms,
                             std::vector<Vemo::Math::Point3>& endPoints, std::vector<std::vector<int>>& faceSets,
                             bool* used) const override;
    void SearchForPartialMatch(SubSystems* owner, std::vector<double>& startParms,
                               std::vector<Vemo::Math::Point3>& startPoints, std::vector<double>& endParms,
                               std::vector<Vemo::Math::Point3>& endPoints, std::vector<std::vector<int>>& faceSets,
                               bool* used) const override;
#endif
