// The host's object manager: classes, objects, tags, attributes, lists and
// undo. Generated schema code and host services include this header.
#pragma once
#include "vemo/om_attribute.h"
#include "vemo/om_class.h"
#include "vemo/om_object.h"
#include "vemo/om_undo.h"
#include "vemo/om_vla.h"

// Error codes of the object manager and of part files.
enum {
    OM_ERROR_BASE = 580000,
    OM_ERR_INDEX_OUT_OF_RANGE = 580001,
    OM_ERR_ATTRIBUTE_OUT_OF_RANGE = 580002,
    OM_ERR_DELETED_TAG = 580003,
    OM_ERR_BAD_OBJECT = 580004,
    OM_ERR_WRONG_CLASS = 580005,
    OM_ERR_UNKNOWN_CLASS = 580006,
    OM_ERR_BAD_ATTRIBUTE = 580007,
    OM_ERR_REGISTRATION = 580008,
    OM_ERR_NOT_INSTANTIABLE = 580009,
    OM_ERR_BAD_MARK = 580010,
    OM_ERR_ABSTRACT_METHOD = 580203,
    PART_ERR_NOT_A_PART_FILE = 580301,
    PART_ERR_DAMAGED = 580302,
    PART_ERR_UNKNOWN_CLASS = 580303,
    PART_ERR_UNKNOWN_ATTRIBUTE = 580304,
    PART_ERR_NEWER_CLASS = 580305,
    PART_ERR_DANGLING_REFERENCE = 580306,
    PART_ERR_OUTSIDE_REFERENCE = 580307,
    PART_ERR_WRITE = 580308
};
