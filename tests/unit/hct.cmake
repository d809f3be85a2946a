# SPDX-FileCopyrightText: 2026 The Corvasse developers
# SPDX-License-Identifier: Apache-2.0

corvasse_add_test(tst_material_scheme SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_material_scheme.cpp)
target_compile_definitions(tst_material_scheme PRIVATE
    M3_VECTORS="${CMAKE_CURRENT_LIST_DIR}/../fixtures/m3-test-vectors.json")
