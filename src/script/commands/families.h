// The families of built-in commands. Each adds its handlers to the command
// table; a new family adds its function here and in families.cpp.
#pragma once

void register_wait_commands();     // waiting, suspension and requests
void register_global_commands();   // global variables
void register_string_commands();   // string slots
void register_party_commands();       // party slots and the caterpillar
void register_hero_stat_commands();   // hero stats, levels, equipment, spells
void register_npc_commands();         // NPC instances and definitions
void register_map_commands();         // map, camera, tiles, map state
void register_money_item_commands();  // money, items, tags, timers, clock, input
void register_later_map_commands();   // map, NPC, zone, door, pathing, camera (ids 438 on)
void register_later_party_commands(); // party, items, enemies, attacks, shops (ids 438 on)
void register_battle_data_commands();  // attack, enemy and formation data, curing outside battle
void register_formation_commands();    // fighting a formation, formation slots, songs, backdrops, sets
void register_slice_tree_commands();         // creating, walking and reordering slices
void register_slice_geometry_commands();     // position, size, layout, motion, blending
void register_slice_content_commands();      // rectangle, sprite and text settings
void register_slice_arrangement_commands();  // grid, ellipse, scroll, select, panel, line
void register_sprite_commands();             // the older sprite commands
void register_script_data_commands();        // script info, errors, traces, extra data, arithmetic
void register_palette_audio_commands();      // palette, fades, songs and sound effects
void register_platform_display_commands();   // mouse, screen, speed, colours, audio, platform
void register_input_commands();              // keys and gamepads by player, typed text, on-screen pad
void register_screen_commands();             // the built-in screens: shops, status, items, equipment
void register_menu_commands();               // the open-menu stack, menu settings and items
void register_menu_item_commands();          // menu items by handle and position, counts, state
void register_debugger_commands();           // opening the script debugger
void register_save_commands();               // save slots, loading from them, globals in saves

void register_all_command_families();
