// Hand-written members of Vemo::ShipJA::StandardPartEntityData: a named
// list of object tags with a current index, kept for the standard-part
// dialog.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>
#else
public:
    std::vector<tag_t>* GetTagVectorList() const { return static_cast<std::vector<tag_t>*>(m_pTagVector); }
#endif
