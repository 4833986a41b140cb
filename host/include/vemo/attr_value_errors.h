// Host code of an attribute value that a reader cannot format (block
// 512000..512099 of host/part, with the attribute templates' codes).
#pragma once

enum { ATTR_ERR_UNEXPECTED_TYPE = 512012 };  // "unexpected attribute value type %d"
