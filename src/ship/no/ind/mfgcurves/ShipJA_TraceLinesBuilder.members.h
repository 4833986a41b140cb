// Hand-written members of Vemo::ShipJA::TraceLinesBuilder: the inputs of
// trace lines, their validation and commit, which makes the trace-lines
// feature with its intersection curve and one curve on the faces per line
// (or only those curves, without associativity), and the spacing the
// evenly spaced lines will have.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/selection.h"
// "Features.ShipDesign.TraceLinesBuilder.TraceLineType". Based on int: a
// journal may pass a value no member has, which is kept as it came.
enum JA_TRACE_LINES_BUILDER_TraceLineType : int {
    JA_TRACE_LINES_BUILDER_TraceLineType_EqualSpacing = 0,
    JA_TRACE_LINES_BUILDER_TraceLineType_Offset = 1
};
#else
public:
    Vemo::SELECT_OBJECT_list* GetDatumPlanes() const { return m_datumPlanes; }
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    // Makes or edits the intersection curve and the curves on the faces and,
    // with associativity, writes the inputs and the members into the
    // builder's record.
    virtual void TransferBuilderDataToFrec();
    // The smallest and largest spacing of the evenly spaced lines over the
    // datum planes (part units); false (both 0) in offset mode or when no
    // spacing could be computed.
    virtual bool FindMinAndMaxSeparation(double* min, double* max);
    // Takes the inputs of an existing feature: its collector, and the
    // sections and offset of its mode.
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
#endif
