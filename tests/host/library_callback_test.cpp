// The library-callback registry: interfaces offered by library and type
// name, found by type, gone with their registrant, and the session's
// collaborative-design utilities among them.
#include <gtest/gtest.h>

#include <memory>

#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/library_callback.h"

namespace {

struct Greeter {
    int calls = 0;
};

Greeter& theGreeter() {
    static Greeter g;
    return g;
}
void* provideGreeter() { return &theGreeter(); }

Greeter& otherGreeter() {
    static Greeter g;
    return g;
}
void* provideOtherGreeter() { return &otherGreeter(); }

int CodeOf(void (*call)()) {
    try {
        call();
    } catch (Vemo::Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

}  // namespace

namespace Vemo {
namespace System {
template <>
struct InterfaceName<Greeter> {
    static const char* Library() { return "libgreeting"; }
    static const char* Type() { return "Test::Greeter"; }
};
}  // namespace System
}  // namespace Vemo

using Vemo::System::LibraryCallbackRegistrant;

// An interface is found by its type while its registrant lives, under its
// own library and type only, and not at all once the registrant goes; a
// second registrant for the same names is refused and the first keeps them.
TEST(LibraryCallbacks, AnInterfaceIsOfferedWhileItsRegistrantLives) {
    EXPECT_EQ(LibraryCallbackRegistrant::GetInterface<Greeter>(), nullptr);
    {
        LibraryCallbackRegistrant registrant("libgreeting", "Test::Greeter", provideGreeter);
        EXPECT_EQ(LibraryCallbackRegistrant::GetInterface<Greeter>(), &theGreeter());
        EXPECT_EQ(LibraryCallbackRegistrant::Lookup("libother", "Test::Greeter"), nullptr);
        EXPECT_EQ(LibraryCallbackRegistrant::Lookup("libgreeting", "Test::Other"), nullptr);

        std::unique_ptr<LibraryCallbackRegistrant> twice;
        try {
            twice.reset(new LibraryCallbackRegistrant("libgreeting", "Test::Greeter", provideOtherGreeter));
            ADD_FAILURE() << "a second registrant for the same names was taken";
        } catch (Vemo::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), ERROR_INVALID_ARGUMENT);
        }
        EXPECT_EQ(LibraryCallbackRegistrant::GetInterface<Greeter>(), &theGreeter());
    }
    EXPECT_EQ(LibraryCallbackRegistrant::GetInterface<Greeter>(), nullptr);

    // Once the names are free another library may offer them.
    LibraryCallbackRegistrant later("libgreeting", "Test::Greeter", provideOtherGreeter);
    EXPECT_EQ(LibraryCallbackRegistrant::GetInterface<Greeter>(), &otherGreeter());
}

TEST(LibraryCallbacks, ARegistrantNeedsBothNamesAndAProvider) {
    const struct {
        void (*make)();
    } cases[] = {
        {[] { LibraryCallbackRegistrant r("", "Test::Greeter", provideGreeter); }},
        {[] { LibraryCallbackRegistrant r(nullptr, "Test::Greeter", provideGreeter); }},
        {[] { LibraryCallbackRegistrant r("libgreeting", "", provideGreeter); }},
        {[] { LibraryCallbackRegistrant r("libgreeting", "Test::Greeter", nullptr); }},
    };
    for (const auto& c : cases) EXPECT_EQ(CodeOf(c.make), ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(LibraryCallbackRegistrant::GetInterface<Greeter>(), nullptr);
}

// The host offers its collaborative-design utilities from the moment it is
// loaded, the same session object on every ask.
TEST(LibraryCallbacks, TheSessionOffersItsCollaborativeDesignUtilities) {
    Vemo::CPD::ICPDUtils* first = LibraryCallbackRegistrant::GetInterface<Vemo::CPD::ICPDUtils>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LibraryCallbackRegistrant::GetInterface<Vemo::CPD::ICPDUtils>(), first);
    EXPECT_EQ(LibraryCallbackRegistrant::Lookup("libvemo_host", "Vemo::CPD::ICPDUtils"), first);
    Vemo::CPD::SetCollaborativeMode(true);
    EXPECT_TRUE(first->IsCollaborativeModeActive());
    Vemo::CPD::SetCollaborativeMode(false);
    EXPECT_FALSE(first->IsCollaborativeModeActive());
}
