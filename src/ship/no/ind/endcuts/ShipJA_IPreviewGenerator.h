// What a builder gives its dialog to show before it commits: preview bodies
// and preview curves. A builder that previews derives from it and records
// itself as its own preview generator.
#pragma once
#include "ship/no/ind/core/ship_export.h"

namespace Vemo {
namespace ShipJA {

class KEELFORM_EXPORT IPreviewGenerator {
public:
    // Kernel bodies made for the preview, in a host-memory list the caller
    // frees. The default makes none and leaves the outputs as they were.
    virtual void PreviewBody(int* count, int** bodies);
    virtual void PreviewWireframe(int* count, unsigned** curves);
    virtual ~IPreviewGenerator();
};

}  // namespace ShipJA
}  // namespace Vemo
