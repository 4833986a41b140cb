// Hand-written members of Vemo::Ship::TraceLines: the stored inputs of a
// family of trace lines, the owned intersection-curve feature and one
// curve-on-surface feature per line, and the computation that hands the
// lines their points on every update.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/exp.h"
#else
public:
    // The automation class, a copy in host memory (SM_free).
    char* ask_journal_class_name() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::TraceLines"; }
    const char* ask_icon() const { return "orvo_ship_traceline"; }
    // "Trace Lines", a copy in host memory (SM_free).
    char* ask_name_prefix() const;
    bool is_curve_frec() const override { return true; }
    // Trace lines make no body.
    tag_t AskOwningBody() const { return NULL_TAG; }

    // A persistent copy of "Trace Lines"; nothing for a null out pointer.
    virtual void AskName(char** name) const;
    // Computes the points of every line again and rebuilds the slaves.
    virtual void UpdateTraceLines();
    // The parameter, on b's curve, of the point of b nearest to a (a curve,
    // an edge or a datum plane).
    virtual double GetIntersectionParam(tag_t a, tag_t b);
    // The section's one chain joined into one new curve of the work part
    // (the caller deletes it); NULL_TAG unless the section has exactly one chain.
    virtual tag_t GetCombinedZanCurveFromSection(Vemo::SC_section* section);
    // The direction in which offset lines leave the curve at t: its tangent
    // crossed with the normal of the nearest of the faces.
    virtual void GetCurveOffsetDir(tag_t curve, double t, int faceCount, const tag_t* faces, double direction[3]);
    virtual void GetCurveTangent(tag_t curve, double t, double tangent[3]);
    // The curves joined into one new curve of the work part; NULL_TAG when
    // they do not make one chain.
    virtual tag_t GetCombinedSectionCurve(int count, const tag_t* curves);
#endif
