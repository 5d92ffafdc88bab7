// The walkabouts of heroes and NPCs: a 20 x 20 container slice with a
// sprite child (lookup "sprite") showing the walking animation, kept in
// step with the party and the NPC table once per drawn frame.
#pragma once
#include <cstdint>

struct Slice;

// A new walkabout of the hero in a party slot, in its layer.
Slice* create_hero_walkabout(int slot);
// A new walkabout of NPC instance index in the NPC layer, showing its
// definition's picture and palette.
Slice* create_npc_walkabout(int index);
void set_walkabout_sprite(Slice* container, int32_t picture, int32_t palette);
// Frame id direction * 100 + frame; a sprite of type 0 without the game's
// frame-group option (general bit 61) uses 200/300 and 400/500 for frames 0
// and 1 facing down and left.
int32_t walkabout_frame_id(int32_t direction, int32_t frame, int32_t spritetype, bool frame_group_ids);
// Frame id direction * 100 + frame.
void set_walkabout_frame(Slice* container, int32_t direction, int32_t frame);
// Places a walkabout at map pixel (x, y), raised by z; on a wrapping map at
// the copy nearest the view.
void update_walkabout_pos(Slice* container, int32_t x, int32_t y, int32_t z);
// The heroes', then the NPCs' walkabouts follow the world.
void update_walkabout_slices();
void update_walkabout_hero_slices();
void update_walkabout_npc_slices();
// The layer a party slot's walkabout lives in: the hero layer for 0..3, the
// reserve slice for the others.
Slice* hero_walkabout_parent(int slot);
// Every party walkabout shows its hero's walkabout picture and palette again.
void walkabouts_reload_hero_sprites();
// Every NPC walkabout shows its definition's picture and palette again.
void walkabouts_reload_npc_sprites();
// A caterpillar rank's walking speed; the leader's re-spaces the caterpillar.
void change_hero_speed(int rank, int32_t speed);
// A hidden shadow ellipse under the walkabout's sprite.
void create_walkabout_shadow(Slice* container);
// Every instance of a definition of a pool shows another picture or palette.
void change_npc_def_sprite(int32_t definition, int32_t picture, int32_t pool);
void change_npc_def_pal(int32_t definition, int32_t palette, int32_t pool);
// Shows or hides the on-screen gamepad as the back end's rule says.
void update_virtual_gamepad_display();
// The on-screen gamepad is shown; a reset clears the mark, so that the next
// tick shows it again when it should be shown.
extern bool virtual_gamepad_shown;
