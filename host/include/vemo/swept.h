// Swept features: one or more sections carried along a guide into a body,
// rebuilt from the sections and the guide on every update.
//
// The sections and the guide are sections of the part (vemo/sc.h) that the
// feature owns. Each section's members, in the order the section lists them,
// make one chain; the guide's output must be one chain. The first section
// lies at the guide's start; further sections lie along it in order.
//
// Body types: a solid (closed sections become their flat faces, and the
// body gets two end faces) or a sheet (the sections are swept as wires).
//
// How the sections turn along the guide:
// - with orientation faces (a face collector), each section keeps its angle
//   to the faces' normals;
// - otherwise, with SWEPT_GUIDE_KEEP_PLANE, a guide lying in one plane holds
//   the sections at their angle to that plane (corners of the guide are
//   mitred); a straight guide has no plane and turns nothing anyway;
// - with SWEPT_GUIDE_FOLLOW the sections follow the guide's own curvature.
//
// Face labels of the body (vemo/face_label.h), the feature's face nodes:
// the face swept from member k (1-based, counted over the first section's
// members in order) along guide curve p (1-based, in chain order) carries
// 10000 x p + k; the end faces of a solid carry SWEPT_LABEL_START (1) at the
// guide's start and SWEPT_LABEL_END (2) at its end.
#pragma once
#include <vector>

#include "vemo/feature.h"

// Host codes of swept features (block 641000..641999 of host/modeling).
enum {
    SWEPT_ERR_NOT_SWEPT = 641831,    // a record that is no swept feature
    SWEPT_ERR_BAD_INPUT = 641832,    // no section or guide, a tolerance that is not positive, an unknown option
    SWEPT_ERR_BAD_GUIDE = 641833,    // a guide whose output is not one chain of curves
    SWEPT_ERR_BAD_SECTION = 641834,  // a section that is not one chain, or an open one for a solid
    SWEPT_ERR_FAILED = 641835,       // the kernel could not sweep the sections along the guide
    SWEPT_ERR_UNSUPPORTED = 641836   // a sweep that does not keep the sections' shapes
};

enum { SWEPT_BODY_SOLID = 0, SWEPT_BODY_SHEET = 1 };
enum { SWEPT_GUIDE_KEEP_PLANE = 0, SWEPT_GUIDE_FOLLOW = 1 };
enum { SWEPT_LABEL_START = 1, SWEPT_LABEL_END = 2, SWEPT_LABEL_PATH_STEP = 10000 };

struct SWEPT_data_s {
    std::vector<tag_t> sections;    // sections of the part, in order along the guide
    tag_t guide = NULL_TAG;         // a section of the part
    tag_t normalFaces = NULL_TAG;   // a face collector, or NULL_TAG for no orientation faces
    int bodyType = SWEPT_BODY_SOLID;
    int guideOrientation = SWEPT_GUIDE_KEEP_PLANE;
    double distanceTolerance = 0.0;  // part units
    double angleTolerance = 0.0;     // degrees
};

// A face of the swept body with its label number (above), the host face and
// its kernel face.
struct SWEPT_face_node_s {
    int label = 0;
    tag_t face = NULL_TAG;
    tag_t kernelFace = NULL_TAG;
};

// A new swept record of the part (taking over the sections, the guide and
// the collector), included after the current feature and built. Raises
// SWEPT_ERR_BAD_INPUT before anything is made, the build's failure after
// (nothing is left then either).
FEATURE_RECORD* SWEPT_create(Vemo::CM_part* part, const SWEPT_data_s& data);
// New data for a record; sections, guide and collector it held and no longer
// names are deleted. The record is rebuilt by the next update.
void SWEPT_edit(FEATURE_RECORD* record, const SWEPT_data_s& data);
SWEPT_data_s SWEPT_ask(const FEATURE_RECORD* record);
bool SWEPT_is_swept(const FEATURE_RECORD* record);
// The labelled faces of the record's body, in the kernel's face order.
std::vector<SWEPT_face_node_s> SWEPT_ask_face_nodes(const FEATURE_RECORD* record);
// A free kernel body swept from the data as the feature would build it,
// without labels and without a feature (a preview): the caller deletes it.
// Raises the codes above.
tag_t SWEPT_make_body(Vemo::CM_part* part, const SWEPT_data_s& data);
