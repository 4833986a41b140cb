// Hand-written members of Vemo::ShipJA::SketchExpressionModifierBuilder: the
// sub-builder that shows up to twelve commented expressions of a library
// sketch as its own expressions, writes them back into the sketch, copies the
// sketch for a feature and moves measurements onto the copy.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "vemo/exp.h"
#else
public:
    static constexpr const char* kJournalClass = "SketchExpressionModifierBuilder";
    static constexpr int kSlots = 12;

    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }

    // Own operations, in slot order.
    virtual int GetSketches() const;
    virtual void SetSketches(int endCut);
    virtual void SetExpressions();
    virtual void UpdateSketch();
    virtual tag_t CopySketch();
    virtual tag_t GetReferenceExp();
    virtual void SetReferenceExp(const char* text);
    virtual tag_t CreateGeomAngleFeat(const tag_t* objects);
    virtual void UpdateMeasureObjects(tag_t copy);

    // The slot expression of 1 to 12 (ERROR_INVALID_ARGUMENT for another).
    Vemo::EXP_expression* GetExp(int slot) const;
    Vemo::EXP_expression* GetExp1() const { return m_exp1; }
    Vemo::EXP_expression* GetExp2() const { return m_exp2; }
    Vemo::EXP_expression* GetExp3() const { return m_exp3; }
    Vemo::EXP_expression* GetExp4() const { return m_exp4; }
    Vemo::EXP_expression* GetExp5() const { return m_exp5; }
    Vemo::EXP_expression* GetExp6() const { return m_exp6; }
    Vemo::EXP_expression* GetExp7() const { return m_exp7; }
    Vemo::EXP_expression* GetExp8() const { return m_exp8; }
    Vemo::EXP_expression* GetExp9() const { return m_exp9; }
    Vemo::EXP_expression* GetExp10() const { return m_exp10; }
    Vemo::EXP_expression* GetExp11() const { return m_exp11; }
    Vemo::EXP_expression* GetExp12() const { return m_exp12; }

private:
    const Vemo::OM::AttributeId& SlotAttId(int slot) const;
    // The expressions of the list, in order.
    std::vector<Vemo::EXP_expression*> ListedExps() const;
#endif
