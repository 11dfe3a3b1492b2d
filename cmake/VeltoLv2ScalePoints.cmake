# Puts the scale points of the LV2 metadata at the values the parameters carry.
#   cmake -DVELTO_LV2_TTL=<bundle>/dsp.ttl -P VeltoLv2ScalePoints.cmake
#
# JUCE's metadata writer gives a discrete parameter its plain range (a choice of 138 entries: lv2:minimum 0,
# lv2:maximum 137) and its LV2 value in that range, but writes the scale points at normalised values
# (0, 1/137, ... 1), so a host labels value 1 with the last entry. Every discrete parameter with scale
# points here is a switch, a choice or a whole number: linear, one step per unit. Point i of such a
# parameter is therefore the value minimum + i, which is what it gets. Anything else stops the build, so a
# new kind of parameter or a change in JUCE's writer is looked at rather than labelled wrongly.
#
# The file is JUCE's output of the same build (its helper writes it just before this runs) and running
# this twice changes nothing. Strings are never used as CMake lists here: the Turtle text is full of ";".
if(NOT VELTO_LV2_TTL OR NOT EXISTS "${VELTO_LV2_TTL}")
    message(FATAL_ERROR "VeltoLv2ScalePoints: no metadata file \"${VELTO_LV2_TTL}\"")
endif()

set(value_key "\t\trdf:value ")
string(LENGTH "${value_key}" value_key_length)

# One subject's statements with each scale point's value replaced.
function(velto_fix_scale_points block out_variable)
    if(NOT block MATCHES "\tlv2:minimum ([^ \t\n]+)")
        message(FATAL_ERROR "VeltoLv2ScalePoints: scale points without lv2:minimum in:\n${block}")
    endif()
    set(minimum "${CMAKE_MATCH_1}")
    if(NOT block MATCHES "\tlv2:maximum ([^ \t\n]+)")
        message(FATAL_ERROR "VeltoLv2ScalePoints: scale points without lv2:maximum in:\n${block}")
    endif()
    set(maximum "${CMAKE_MATCH_1}")
    if(NOT minimum MATCHES "^-?[0-9]+$" OR NOT maximum MATCHES "^-?[0-9]+$")
        message(FATAL_ERROR "VeltoLv2ScalePoints: a range that is not whole numbers (${minimum} .. ${maximum}) in:\n${block}")
    endif()

    string(REGEX MATCHALL "\t\trdf:value [^ \t\n]+" points "${block}")
    list(LENGTH points count)
    math(EXPR steps "${maximum} - ${minimum} + 1")
    if(NOT count EQUAL steps)
        message(FATAL_ERROR "VeltoLv2ScalePoints: ${count} scale points for ${steps} steps (${minimum} .. ${maximum}) in:\n${block}")
    endif()

    set(fixed "")
    set(rest "${block}")
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(FIND "${rest}" "${value_key}" at)
        math(EXPR after "${at} + ${value_key_length}")
        string(SUBSTRING "${rest}" 0 ${after} head)
        string(SUBSTRING "${rest}" ${after} -1 rest)
        string(FIND "${rest}" " ;" stop)
        string(SUBSTRING "${rest}" ${stop} -1 rest)
        math(EXPR value "${minimum} + ${i}")
        string(APPEND fixed "${head}${value}")
    endforeach()
    string(APPEND fixed "${rest}")
    set(${out_variable} "${fixed}" PARENT_SCOPE)
endfunction()

file(READ "${VELTO_LV2_TTL}" text)
# Subjects are separated by an empty line; only those with scale points change.
set(result "")
set(fixed_count 0)
while(NOT text STREQUAL "")
    string(FIND "${text}" "\n\n" end)
    if(end EQUAL -1)
        set(block "${text}")
        set(text "")
    else()
        math(EXPR cut "${end} + 2")
        string(SUBSTRING "${text}" 0 ${cut} block)
        string(SUBSTRING "${text}" ${cut} -1 text)
    endif()
    if(block MATCHES "\tlv2:scalePoint ")
        velto_fix_scale_points("${block}" block)
        math(EXPR fixed_count "${fixed_count} + 1")
    endif()
    string(APPEND result "${block}")
endwhile()

file(WRITE "${VELTO_LV2_TTL}" "${result}")
message(STATUS "VeltoLv2ScalePoints: scale points of ${fixed_count} parameters at their values")
