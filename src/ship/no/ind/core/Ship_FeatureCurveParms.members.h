// Hand-written members of Vemo::Ship::FeatureCurveParms: the host's
// curve-feature answers.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>
#else
public:
    int ask_category() const override;
    bool is_curve_frec() const override;
    bool DoesCreateABody() const override;
    bool InvokeApplyWhenSuppressed() const override;
    bool CanBeMoved() const override;
    bool ShouldDeleteWithParent() const override;
    // The faces a produced curve lies on; classes that know override it.
    virtual void GetUnderlyingFacesOfCurve(tag_t curve, std::vector<tag_t>& faces);
#endif
