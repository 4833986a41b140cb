// Geometric kernel (QG_): modelling operations.
//
// Every operation here follows the conventions of vemo/kernel.h and carries
// tags and attributes through its history (host/kernel/README.md):
// - an operation that changes a body in place keeps the tags of the faces,
//   edges and vertices it leaves untouched or only modifies; a split entity
//   keeps its tag on its first piece, every further piece gets a new tag with
//   a copy of its attributes; merged entities keep the first one's tag;
// - entities the operation makes from others (a face swept from a profile
//   edge, the side faces of a thickened sheet) take a copy of their source's
//   attributes whose definitions allow the new entity's class;
// - on any failure the input bodies stay exactly as they were.
//
// Tracking and result records are optional outputs (null: not wanted). They
// are set empty on entry, so that freeing them after a failure is safe, and
// are freed with QG_TRACK_r_f and QG_RESULT_r_f.
#pragma once
#include "vemo/kernel_types.h"

// ---------------------------------------------------------------------------
// Tracking: what each operation did to the entities it touched.
enum {
    QG_TRACK_delete = 21500,  // the original entities are gone, no product
    QG_TRACK_modify = 21501,  // the originals became the products (moved, split or merged)
    QG_TRACK_create = 21502   // the products were made from the originals (swept, imprinted, thickened)
};

typedef struct QG_TRACK_record_s {
    int track;  // QG_TRACK_*
    int n_original_topols;
    tag_t* original_topols;
    int n_product_topols;
    tag_t* product_topols;
} QG_TRACK_record_t;

typedef struct QG_TRACK_r_s {
    int n_track_records;
    QG_TRACK_record_t* track_records;
} QG_TRACK_r_t;

// Frees the arrays of a tracking record and empties it.
int QG_TRACK_r_f(QG_TRACK_r_t* tracking);

// Result of an operation: its status token (the success token of the
// operation, or a tolerated variant of it) and the entities the status is
// about (empty on plain success).
typedef struct QG_RESULT_r_s {
    int status;
    int n_topols;
    tag_t* topols;
} QG_RESULT_r_t;

int QG_RESULT_r_f(QG_RESULT_r_t* results);

// ---------------------------------------------------------------------------
// Booleans.
enum {
    QG_boolean_intersect = 15901,
    QG_boolean_subtract = 15902,
    QG_boolean_unite = 15903
};
enum {
    QG_boolean_result_success = 21650,
    QG_boolean_result_repaired = 21651  // success; the result needed healing to be valid
};

typedef struct QG_BODY_boolean_o_s {
    int o_t_version;   // 1
    int function;      // QG_boolean_*; 0: unite
    double tolerance;  // gap the operation closes; 0: the session precision
} QG_BODY_boolean_o_t;

// Unites, subtracts or intersects the tools with the target. The target is
// changed in place and keeps its tag; the tools are consumed (deleted). The
// bodies of the result are handed out, the target first (when the result
// falls apart, further pieces are new bodies; a subtraction that removes the
// whole target deletes it and hands out none). A boolean in which no tool
// meets the target raises QG_ERROR_boolean_failed. Options may be null
// (unite, session precision).
int QG_BODY_boolean(tag_t target, int n_tools, const tag_t* tools, const QG_BODY_boolean_o_t* options,
                    int* n_bodies, tag_t** bodies, QG_TRACK_r_t* tracking, QG_RESULT_r_t* results);
// The unite and the intersection with default options.
int QG_BODY_unite_bodies(tag_t target, int n_tools, const tag_t* tools, int* n_bodies, tag_t** bodies);
int QG_BODY_intersect_bodies(tag_t target, int n_tools, const tag_t* tools, int* n_bodies, tag_t** bodies);
