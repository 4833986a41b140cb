// Hand-written members of Vemo::ShipJA::EndCutBlockBuilder: the taper and
// sketch block of the older end cut's builder (and of the profile builder's
// two ends): the taper type, the taper angle and offset, and the sketch
// expression modifier that picks the library sketch.
#ifdef KEELFORM_SCHEMA_PROLOGUE
namespace Vemo {
namespace ShipJA {
class SketchExpressionModifierBuilder;
}
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClass = "EndCutBlockBuilder";

    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }

    // TaperTypeOption: Trim 0, Extend 1, TrimAndExtend 2.
    virtual int GetTaperType() const;
    virtual void SetTaperType(int taperType);

    SketchExpressionModifierBuilder* GetSketchBlock() const { return m_sketchBlock; }
    Vemo::EXP_expression* GetAngle() const { return m_angle; }
    Vemo::EXP_expression* GetOffset() const { return m_offset; }
#endif
