// Hand-written members of Vemo::OmTest::Shape (test schema).
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <string>
#include <vector>
#else
public:
    void InitCreate();
    // The steps of the chained operations, in the order they ran.
    static std::vector<std::string> s_trace;
#endif
