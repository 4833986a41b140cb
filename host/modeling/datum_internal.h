// Shared between the datum sources only.
#pragma once
#include "vemo/feature.h"

namespace Vemo {
namespace Modeling {

// Gives the parameters of a datum plane feature (DATUM_PLANE_parms or a
// class derived from it) their plane; raises DATUM_ERR_NOT_A_DATUM for
// other parameters.
void SetDatumPlaneOfParms(FEATURE_PARMS* parms, tag_t plane);

// While one lives, DATUM_ask_feature_of_entity answers from an index of each
// partition's datum features, made on the first question: for a stretch of
// questions that changes no record (asking every record of a part for its
// parents), instead of reading the whole partition for each answer.
class DatumOwnerScope {
public:
    DatumOwnerScope();
    ~DatumOwnerScope();
    DatumOwnerScope(const DatumOwnerScope&) = delete;
    DatumOwnerScope& operator=(const DatumOwnerScope&) = delete;
};

}  // namespace Modeling
}  // namespace Vemo
