# The folder in WORK where the earlier build's journals run, laid out afresh:
# the journals name their files from the top of the source tree (examples/
# and build/examples/), and the earlier build's rule classes are on the rule
# path. Sets `job`.
set(job ${WORK}/job)
file(REMOVE_RECURSE ${job})
file(MAKE_DIRECTORY ${job}/build/examples)
file(CREATE_LINK ${SOURCE_ROOT}/examples ${job}/examples SYMBOLIC)
set(ENV{KEELFORM_DEFAULTS} "")
set(ENV{KEELFORM_RULE_PATH} ${SOURCE_ROOT}/examples/legacy_rules)
