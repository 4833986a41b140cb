// Owns the test programs' precompiled header (test_pch.h); compiles nothing else.
