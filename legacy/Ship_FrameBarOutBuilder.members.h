// Hand-written members of Vemo::Ship::FrameBarOutBuilder (earlier build):
// writes the ship's reference grid, as the rule-language ship-data instance
// collects it, to an XML data set. It keeps no instance of its own.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/xml_dom.h"
#else
public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    // Writes the data set to the output file and returns 0, or raises the
    // failure with its code; the part and an earlier output file are then
    // left as they were.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    // Makes sure the ship-data instance exists and records the rule path of
    // the one the data set is read from. Raises 3685001 when a main plane is
    // missing or an occurrence, 672178 without exactly one ship body.
    virtual void CreateShipData();
    // Appends the "QPLDATAFILE" header to `root`: the grid identifier, units
    // and the ship-data frame. Raises the rule engine's code when the frame
    // cannot be read.
    virtual void WriteShipData(XERCES_DOM_ctx* document, XERCES_DOM_node* root);

private:
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD*) {}
#endif
