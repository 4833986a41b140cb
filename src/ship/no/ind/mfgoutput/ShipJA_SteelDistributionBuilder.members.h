// Hand-written members of Vemo::ShipJA::SteelDistributionBuilder: hands the
// selected steel bodies and the user's choices to the yard's part
// distribution rule, as one child rule instance of the work part (made, or
// made again under its name when edited); bodies an edit drops lose their
// distribution attributes.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/builder.h"
#include "vemo/feature.h"
#include "vemo/selection.h"
#include "vemo/text.h"
#include <string>
#include <vector>
// The five choices the dialog offers; the builder stores them and the rule
// does not read them. Based on int: any value passed is kept as it came.
enum JA_STEEL_DISTRIBUTION_BUILDER_sa_name : int { JA_STEEL_DISTRIBUTION_BUILDER_sa_name_FirstValue = 0 };
enum JA_STEEL_DISTRIBUTION_BUILDER_sa_type : int { JA_STEEL_DISTRIBUTION_BUILDER_sa_type_FirstValue = 0 };
enum JA_STEEL_DISTRIBUTION_BUILDER_sa_size : int { JA_STEEL_DISTRIBUTION_BUILDER_sa_size_FirstValue = 0 };
enum JA_STEEL_DISTRIBUTION_BUILDER_sa_material : int { JA_STEEL_DISTRIBUTION_BUILDER_sa_material_FirstValue = 0 };
enum JA_STEEL_DISTRIBUTION_BUILDER_sa_form : int { JA_STEEL_DISTRIBUTION_BUILDER_sa_form_FirstValue = 0 };
#else
public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    // The child rule's code (0 on success); a failure leaves the part as it
    // was. An assembly part that cannot be opened ends the commit with the
    // open's code before any instance is made.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    Vemo::SELECT_OBJECT_list* GetSteelBodies() const { return m_steelBodies; }
    // Reads the instance the record drives back into the builder.
    void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);

    // The ten creation parameters, names and values in the order passed
    // (for the instance `editing` names, when there is one, its version).
    struct Parameters {
        std::vector<std::string> names, values;
    };
    Parameters BuildParameters(int version) const;
#endif
