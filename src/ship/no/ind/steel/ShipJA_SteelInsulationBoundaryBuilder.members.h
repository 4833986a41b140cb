// Hand-written members of Vemo::ShipJA::SteelInsulationBoundaryBuilder: one
// boundary region of a steel insulation builder, the objects that bound it,
// one offset expression each, and the offset handles a dialog draws.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>
#else
public:
    int validate_nothrow() override;
    tag_t commit() override;
    char* ask_journal_class_name() const override;

    // One offset expression per selected object, in selection order: an
    // object selected before keeps its expression, a new one gets "0.0";
    // the remembered expressions are then those of the selection.
    void CreateOffsetExpressions();
    std::vector<Vemo::EXP_expression*> GetOffsetExpressions() const;
    // Makes the expression the one the object keeps at the next
    // CreateOffsetExpressions.
    void RememberOffset(tag_t object, Vemo::EXP_expression* offset);

    // The selection and the owning builder, for the automation layer and
    // the owning builder.
    Vemo::SELECT_OBJECT_list* BoundaryObjects() const { return m_boundaries; }
    SteelInsulationBuilder* ParentBuilder() const { return m_parentBuilder; }
#endif
