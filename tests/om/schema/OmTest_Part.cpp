/*
 * Part's post-load step writes to the trace that Shape defines, while destructions go to Part's
 * own count.
 */
#include "ship/no/ind/OmTest_Part_SchemaRegistrant.h"

namespace Vemo {
namespace OmTest {

int Part::s_destroyed = 0;

double Part::Area(int scale) const { return m_depth * scale; }
void Part::ImplementPostLoad() { s_trace.push_back("Part::PostLoad"); }
// Code 2 tells this check from Shape's 1.
void Part::ImplementCheck(std::vector<int>& codes) const { codes.push_back(2); }
void Part::implement_destroy() { ++s_destroyed; }

}  // namespace OmTest
}  // namespace Vemo
