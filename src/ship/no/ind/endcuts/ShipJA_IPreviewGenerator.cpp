/*
 * Supplies empty defaults, so a builder overrides just the kind of preview it can make.
 */
#include "ship/no/ind/endcuts/ShipJA_IPreviewGenerator.h"

namespace Vemo {
namespace ShipJA {

void IPreviewGenerator::PreviewBody(int*, int**) {}
void IPreviewGenerator::PreviewWireframe(int*, unsigned**) {}
IPreviewGenerator::~IPreviewGenerator() = default;

}  // namespace ShipJA
}  // namespace Vemo
