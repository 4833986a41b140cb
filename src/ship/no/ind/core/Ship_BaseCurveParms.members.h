// Hand-written members of Vemo::Ship::BaseCurveParms: the list of output
// curves and the error helpers of curve features.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>
#else
public:
    void GetOutputCurves(std::vector<tag_t>& curves) const;
    bool AddOutputCurve(tag_t curve);
    // Unlinks, wakes, uncondemns, logs for deletion and erases the curves that
    // are no longer listed, and links the new ones to the feature.
    void SetOutputCurves(const std::vector<tag_t>& curves);
    // As SetOutputCurves, but old curves take the place and data of new ones
    // so that references to them stay valid.
    void ReplaceOutputCurves(const std::vector<tag_t>& curves);
    virtual void UpdateOutputCurves(const std::vector<tag_t>& oldCurves, const std::vector<tag_t>& newCurves);
    virtual void ReplaceObjectData(tag_t oldCurve, tag_t newCurve) const;

    static void ErrorRaiseIfAbort();
    static void DoErrorRaiseWithDiagnostic(int code);
    static void AddDiagnosticWarning(int code, const char* text);

private:
    struct OutputList;
#endif
