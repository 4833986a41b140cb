// Headers nearly every test program reads, compiled once for all of them:
// GoogleTest, the standard library and the host's interfaces most tests use.
// Nothing here may depend on what a test defines before its own includes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/datum.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sketch.h"
#include "vemo/sm.h"
#include "vemo/update.h"
