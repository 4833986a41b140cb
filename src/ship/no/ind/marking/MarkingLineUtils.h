// The marking lines' shared utilities: face intersection and the face cache,
// and the face queries that find the faces taking part in marking.
#pragma once
#include "ship/no/ind/marking/MarkingLineUtils_face_queries.h"
#include "ship/no/ind/marking/MarkingLineUtils_intersection.h"
#include "ship/no/ind/marking/MarkingLineUtils_curve_geometry.h"
#include "ship/no/ind/marking/MarkingLineUtils_information.h"
#include "ship/no/ind/marking/MarkingLineUtils_services.h"
