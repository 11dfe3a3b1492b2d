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
# Parameters with the same list of points (every switch's "Off" and "On", the modulation destination
# choosers' hundred and more names) then name one set of points instead of each writing its own: a host
# reads the same label and value at every point, from a file half the size that lilv parses in half the
# time. That parse is once per process; a host building an instance still asks for each point's label and
# value, whatever the file's shape. The points are blank nodes, _:s<list>_<point>, the point's number padded
# to the width of its list's last: lilv hands a parameter's points out in the order of their names, so they
# come in value order, and JUCE's host, which files each point into a list sorted by value, appends instead
# of moving the ones it has (with the shorter names of blank nodes, a twenty-fifth of reading the points).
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

# A point's name: its number padded with zeros to the width of its list's last.
function(velto_point_name list point count out_variable)
    math(EXPR last "${count} - 1")
    string(LENGTH "${last}" width)
    string(LENGTH "${point}" digits)
    math(EXPR zeros "${width} - ${digits}")
    set(padding "")
    if(zeros GREATER 0)
        string(REPEAT "0" ${zeros} padding)
    endif()
    set(${out_variable} "_:s${list}_${padding}${point}" PARENT_SCOPE)
endfunction()

set(label_key "\t\trdfs:label ")
string(LENGTH "${label_key}" label_key_length)
set(label_end " ;\n\t\trdf:value ")
string(LENGTH "${label_end}" label_end_length)
set(list_count 0)
set(point_definitions "")

# One subject's inline points replaced by references to its list's named points, which are written once
# (into point_definitions) for the first subject with that list.
function(velto_share_scale_points block out_variable)
    set(key_text "\tlv2:scalePoint ")
    string(FIND "${block}" "${key_text}" at)
    string(LENGTH "${key_text}" key_length)
    math(EXPR points_at "${at} + ${key_length}")
    string(SUBSTRING "${block}" 0 ${points_at} head)
    string(SUBSTRING "${block}" ${points_at} -1 points)
    string(FIND "${points}" "]" last REVERSE)
    math(EXPR points_length "${last} + 1")
    string(SUBSTRING "${points}" ${points_length} -1 tail) # " .\n\n"
    string(SUBSTRING "${points}" 0 ${points_length} points)

    string(MD5 digest "${points}")
    if(NOT DEFINED velto_scale_list_${digest})
        set(list ${list_count})
        set(velto_scale_list_${digest} ${list} PARENT_SCOPE)
        math(EXPR next "${list_count} + 1")
        set(list_count ${next} PARENT_SCOPE)
        string(REGEX MATCHALL "${label_key}" labels "${points}")
        list(LENGTH labels size)
        set(definitions "")
        set(rest "${points}")
        set(i 0)
        string(FIND "${rest}" "${label_key}" label_at)
        while(NOT label_at EQUAL -1)
            math(EXPR label_start "${label_at} + ${label_key_length}")
            string(SUBSTRING "${rest}" ${label_start} -1 rest)
            string(FIND "${rest}" "${label_end}" stop)
            string(SUBSTRING "${rest}" 0 ${stop} label)
            math(EXPR value_start "${stop} + ${label_end_length}")
            string(SUBSTRING "${rest}" ${value_start} -1 rest)
            string(FIND "${rest}" " ;" stop)
            string(SUBSTRING "${rest}" 0 ${stop} value)
            velto_point_name(${list} ${i} ${size} name)
            string(APPEND definitions "${name}\n\trdfs:label ${label} ;\n\trdf:value ${value} .\n\n")
            math(EXPR i "${i} + 1")
            string(FIND "${rest}" "${label_key}" label_at)
        endwhile()
        if(NOT i EQUAL size)
            message(FATAL_ERROR "VeltoLv2ScalePoints: ${i} of ${size} scale points read in:\n${block}")
        endif()
        set(velto_scale_size_${list} ${size} PARENT_SCOPE)
        set(point_definitions "${point_definitions}${definitions}" PARENT_SCOPE)
    else()
        set(list ${velto_scale_list_${digest}})
        set(size ${velto_scale_size_${list}})
    endif()

    set(references "")
    math(EXPR last_point "${size} - 1")
    foreach(i RANGE ${last_point})
        if(i GREATER 0)
            string(APPEND references " , ")
        endif()
        velto_point_name(${list} ${i} ${size} name)
        string(APPEND references "${name}")
    endforeach()
    set(${out_variable} "${head}${references}${tail}" PARENT_SCOPE)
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
    # Points already named (a second run) stay as they are.
    if(block MATCHES "\tlv2:scalePoint \\[")
        velto_fix_scale_points("${block}" block)
        velto_share_scale_points("${block}" block)
        math(EXPR fixed_count "${fixed_count} + 1")
    endif()
    string(APPEND result "${block}")
endwhile()

# JUCE's last statement ends with one line break: the points start after an empty line, as subjects do.
if(NOT point_definitions STREQUAL "" AND NOT result MATCHES "\n\n$")
    string(APPEND result "\n")
endif()
file(WRITE "${VELTO_LV2_TTL}" "${result}${point_definitions}")
message(STATUS "VeltoLv2ScalePoints: scale points of ${fixed_count} parameters at their values, "
               "${list_count} distinct lists")
