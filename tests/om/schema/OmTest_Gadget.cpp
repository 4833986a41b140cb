/*
 * Keeps a running count of destructions and a list of class-constructor reasons in statics that
 * nothing here resets.
 */
#include "ship/no/ind/OmTest_Gadget_SchemaRegistrant.h"

namespace Vemo {
namespace OmTest {

int Gadget::s_destroyed = 0;
std::vector<Vemo::OM::ClassConstructorCallReason> Gadget::s_classConstructorCalls;

void Gadget::InitCreate(int count) {
    SetCount(count);
    // PreviewCount returns this field, so a new gadget previews 1 whatever its count.
    m_level = 1;
}

void Gadget::implement_destroy() { ++s_destroyed; }

void Gadget::Gadget_ClassConstructor(Vemo::OM::ClassConstructorCallReason reason) {
    s_classConstructorCalls.push_back(reason);
}

}  // namespace OmTest
}  // namespace Vemo
