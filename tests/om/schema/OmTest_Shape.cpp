/*
 * Each step leaves a mark that can be checked: a tagline, a trace entry or a code.
 */
#include "ship/no/ind/OmTest_Shape_SchemaRegistrant.h"

namespace Vemo {
namespace OmTest {

std::vector<std::string> Shape::s_trace;

void Shape::InitCreate() { SetTagline("fresh"); }
void Shape::ImplementPostLoad() { s_trace.push_back("Shape::PostLoad"); }
// Appends, so codes already collected stay.
void Shape::ImplementCheck(std::vector<int>& codes) const { codes.push_back(1); }

}  // namespace OmTest
}  // namespace Vemo
