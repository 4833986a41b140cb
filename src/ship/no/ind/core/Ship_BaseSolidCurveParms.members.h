// Hand-written members of Vemo::Ship::BaseSolidCurveParms: solid features that
// also produce curves.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>
#else
public:
    // Presents a solid feature as a curve feature too, with one list of curves behind the methods
    // below.
    bool is_curve_frec() const override;
    void GetOutputCurves(std::vector<tag_t>& curves) const;
    bool AddOutputCurve(tag_t curve);
    void SetOutputCurves(const std::vector<tag_t>& curves);
    void ReplaceOutputCurves(const std::vector<tag_t>& curves);
    virtual void UpdateOutputCurves(const std::vector<tag_t>& oldCurves, const std::vector<tag_t>& newCurves);

private:
    // Defined in the source file, which keeps the shared list type out of this header.
    struct OutputList;
#endif
