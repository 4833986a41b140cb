// Hand-written members of Vemo::OmTest::Gadget (test schema).
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

namespace Vemo {
namespace OmTest {

enum GadgetMode { GADGET_IDLE = 0, GADGET_RUNNING = 1, GADGET_STOPPED = 2 };
enum GadgetGrade { GADGET_GRADE_A = 1, GADGET_GRADE_B = 2 };

// An interface implemented beside the object-manager base.
class IPreview {
public:
    virtual ~IPreview() = default;
    virtual int PreviewCount() const = 0;
};

}  // namespace OmTest
}  // namespace Vemo
#else
public:
    int PreviewCount() const override { return m_level; }
    // The tests reach the protected accessors through these.
    void SetFriendFromTest(int index, Gadget* value) { SetFriend(index, value); }
    void SetFriendCountFromTest(int count) { SetFriendCount(count); }
    int GetFriendCountFromTest() const { return GetFriendCount(); }
    Gadget* GetFriendFromTest(int index) const { return GetFriend(index); }
    void SetVisibleFromTest(bool value) { SetVisible(value); }
    bool GetVisibleFromTest() const { return GetVisible(); }
    double GetBoundFromTest(int index) const { return GetBound(index); }
    void SetScratchFromTest(void* value) { SetScratch(value); }
    // What the hand-written steps saw, for the tests.
    static int s_destroyed;
    static std::vector<Vemo::OM::ClassConstructorCallReason> s_classConstructorCalls;
#endif
