// Hand-written members of Vemo::ShipJA::ReferenceLineBuilder: the faces,
// grid planes and offset of reference lines, the commit that makes one
// feature per part of the faces or edits one (of either generation), and
// the committed features.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <map>
#include <set>
#include <vector>
namespace Vemo {
class SC_collector;
class EXP_expression;
class SELECT_OBJECT_list;
class PART_part;
namespace Ship {
class ReferenceLine;
}
namespace ShipJA {
class ReferenceLineBuilder;
}
}  // namespace Vemo
// The automation reads the builder's list, collector and expression as they
// are.
int JAX_REFERENCE_LINE_BUILDER_get_frame_plane(const Vemo::ShipJA::ReferenceLineBuilder*, Vemo::SELECT_OBJECT_list**);
int JAX_REFERENCE_LINE_BUILDER_get_reference_face(const Vemo::ShipJA::ReferenceLineBuilder*, Vemo::SC_collector**);
int JAX_REFERENCE_LINE_BUILDER_get_offset(const Vemo::ShipJA::ReferenceLineBuilder*, Vemo::EXP_expression**);
#else
    friend int ::JAX_REFERENCE_LINE_BUILDER_get_frame_plane(const Vemo::ShipJA::ReferenceLineBuilder*,
                                                            Vemo::SELECT_OBJECT_list**);
    friend int ::JAX_REFERENCE_LINE_BUILDER_get_reference_face(const Vemo::ShipJA::ReferenceLineBuilder*,
                                                               Vemo::SC_collector**);
    friend int ::JAX_REFERENCE_LINE_BUILDER_get_offset(const Vemo::ShipJA::ReferenceLineBuilder*,
                                                       Vemo::EXP_expression**);

public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    // A builder made to create features may make several, one per part.
    bool CanHaveMultipleCommittedObjects() const { return get_frec() == nullptr; }
    tag_t* GetCommittedObjects(int* count) const override;

    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    virtual void ConvertBuilderToParmsData(Vemo::Ship::ReferenceLine* feature, const std::set<tag_t>& faces,
                                           const std::vector<tag_t>& planes);

private:
    int GetAllPlanes(std::vector<tag_t>& planes);
    int GetAllFaces(std::set<tag_t>& faces);
    int GetAllFaces(std::map<Vemo::PART_part*, std::set<tag_t>>& faces);
    int OldZRCommitFeature(Vemo::FEATURE_RECORD* record);
    void ReorderTag(tag_t linkedPlane, Vemo::FEATURE_RECORD* record);
#endif
