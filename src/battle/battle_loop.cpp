// The battle loop and the outcome test.
#include "battle/battle_loop.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "backends/heldkeys.h"
#include "backends/keyqueries.h"
#include "battle/attack_queue.h"
#include "battle/battle_debug_menu.h"
#include "battle/battle_setup.h"
#include "battle/battle_item_list.h"
#include "battle/battle_menudef.h"
#include "battle/battle_overlays.h"
#include "battle/battle_slices.h"
#include "battle/battle_ui.h"
#include "battle/death.h"
#include "battle/later_steps.h"
#include "battle/needs_debug.h"
#include "battle/turn_timing.h"
#include "battle/victory.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"   // vpage
#include "core/random.h"
#include "game/virtual_gamepad_layout.h"
#include "game/auto_tags.h"
#include "game/game_flow.h"
#include "game/game_state.h"
#include "game/main_loop_requests.h"
#include "game/map_screen.h"
#include "gamedata/needs_game.h"
#include "gfx/fades.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/box_styles.h"
#include "menus/menu_state.h"
#include "core/bitarray.h"
#include "menus/needs_battle.h"
#include "menus/needs_game.h"   // check_fade_in
#include "script/script_timers.h"
#include "script/fibres.h"
#include "script/needs_debug.h"
#include "slices/slice.h"
#include "slices/slice_motion.h"
#include "slices/types/sprite_slice.h"

// Runs a battle from setup to cleanup, one tick per turn of the loop. A tick resolves or animates
// the attack in progress, moves the sprites, advances the turn logic, takes choices, draws, and
// then tests for an end. check_battle_outcome only records the outcome; the loop acts on it, and a
// victory waits until the enemies have left the screen. battle_fight owns the battle state and
// publishes it through global pointers, which it puts back at the end so that battles can nest.
// Hooks may watch or stop a battle, and a headless one skips the keys, the waiting and the screen.
BattleHooks* battle_hooks = nullptr;
// Tells apart what battle_fight returns as a plain false: lost, ran, timer and limit.
BattleEnd last_battle_end = BattleEnd::lost;
int32_t last_formation = -1;

namespace {

constexpr int kGenSuspend = 44;
constexpr int kSuspendTimersBit = 11;
constexpr int kGenBackdrops = 100;
constexpr int kGenWeakPercent = 188;
constexpr int kGenBattleMode = 192;
constexpr int kGenAutoAdvance = 214;
constexpr double kTickMs = 55;

bool weak(const BattleSlot& s) {
  // The tiny subtraction keeps rounding from making a combatant weak exactly at the limit: at 20
  // percent of 50, 10 HP is not weak and 9 is.
  return gen_word(kGenWeakPercent) * double(s.stat.max[statHP]) * 0.01 - 0.00000001 > s.stat.cur[statHP];
}

void animate_backdrop(BattleState& bat, const Formation& form) {
  if (form.background_frames < 2) return;
  // The counter runs from 0 up to and including background_ticks, so with a value of 3 a frame
  // lasts four ticks.
  bat.backdrop_tick = bat.backdrop_tick >= form.background_ticks ? 0 : bat.backdrop_tick + 1;
  if (bat.backdrop_tick != 0) return;
  const int last = form.background + form.background_frames - 1;
  // Background 5 with 3 frames runs 5, 6, 7, 5; a number outside the run on either side also
  // restarts it.
  bat.backdrop_num = bat.backdrop_num >= last || bat.backdrop_num < form.background ? form.background : bat.backdrop_num + 1;
  // At least 1, because the count is the divisor of the remainder below.
  const int backdrops = std::max(1, gen_word(kGenBackdrops));
  ChangeSpriteSlice(bat.backdrop, 9, bat.backdrop_num % backdrops);
}

void sprite_effects(BattleState& bat, BattleSlots& bslot, const std::array<HeroDef, 4>& herodefs) {
  const bool victory = bat.vic.state != 0;
  for (int h = 0; h < 4; ++h) {
    BattleSlot& s = bslot[size_t(h)];
    // The flash is 1 on every second tick, so the exclusive or changes the frame once in two
    // ticks.
    if (s.walk == 1 && !victory) set_slot_frame(s, slot_frame(s) ^ bat.flash);
    // Comes after the walking step so that the weak frame wins, except for the hero whose attack
    // is in progress.
    if ((bat.atk.id < 0 || bat.acting != h) && weak(s) && !victory) set_slot_frame(s, 6);
    // Living heroes switch between frames 0 and 2 on the ticks without flash; one that skips the
    // dance stands in frame 0.
    if (victory && s.stat.cur[statHP] > 0 && bat.flash == 0)
      set_slot_frame(s, herodefs[size_t(h)].skip_victory_dance ? 0 : (slot_frame(s) == 0 ? 2 : 0));
  }
  if (bat.root) AdvanceSlice(bat.root);
  for (int i = 12; i <= 23; ++i) {
    BattleSlot& s = bslot[size_t(i)];
    if (!s.vis) continue;
    const auto& cycle = bat.frame_cycles[size_t(std::clamp(s.anim_cycle, 0, 3))];
    s.anim_cycle_pos += 1;
    // The position is moved first and then checked: -1 marks the end of a cycle, and the range
    // test covers a cycle that fills the whole array.
    if (s.anim_cycle_pos < 0 || s.anim_cycle_pos >= 11 || cycle[size_t(s.anim_cycle_pos)] == -1) s.anim_cycle_pos = 0;
    int frame = cycle[size_t(s.anim_cycle_pos)];
    // Still -1 after the wrap means that the cycle has no frames at all; a frame from 0 to 2 is
    // then drawn at random.
    if (frame == -1) frame = random_below(3);
    set_slot_frame(s, frame);
  }
  for (int i = 0; i < kCombatants; ++i) {
    BattleSlot& s = bslot[size_t(i)];
    if (s.dissolve <= 0) continue;
    if (is_enemy_slot(i)) {
      if (s.fleeing) {
        set_slot_x(s, slot_x(s) - 10);
        s.turned = true;
      }
      // An enemy stays visible until its countdown reaches 0, and enemies_still_leaving holds back
      // the victory for as long.
      if (--s.dissolve == 0) s.vis = false;
    } else {
      // A hero's dissolve value is not counted down here, so the hero keeps this frame while it
      // stays above 0.
      set_slot_frame(s, 7);
    }
  }
  for (int i = 4; i < kCombatants; ++i) {
    BattleSlot& s = bslot[size_t(i)];
    // The counter stops one past the appear time, so it does not grow for the rest of the battle.
    if (s.appear_type >= 0 && s.appear_tick <= slot_appear_time(s)) s.appear_tick += 1;
  }
}

void run_choices(BattleState& bat, BattleSlots& bslot, Formation& form) {
  if (bat.vic.state != 0) return;
  if (bat.enemy_turn >= 0) {
    const int e = bat.enemy_turn;
    if (bslot[size_t(e)].manual) {
      // A manual enemy borrows hero_turn, but only while nobody else holds it and no target is
      // being chosen. The hero part below then opens its menu in the same call.
      if (bat.targ.mode == 0 && bat.hero_turn == -1) {
        bat.hero_turn = e;
        populate_enemy_battle_menu(bat, bslot, e);
      }
    } else {
      const bool chose = run_enemy_ai(bat, bslot, e, form);
      battle_trace_turn(bat, e, !chose);
    }
  }
  if (bat.hero_turn >= 0) {
    const int h = bat.hero_turn;
    if (is_hero_slot(h) && !bslot[size_t(h)].manual) {
      const bool chose = run_hero_auto_battle(bat, bslot, h);
      battle_trace_turn(bat, h, !chose);
      // An automatic hero gives up the turn whether or not it chose, which also skips the
      // targeting step below.
      bat.hero_turn = -1;
    } else if (bat.targ.mode == 0) {
      const bool chose = run_battle_menus(bat, bslot, h);
      battle_trace_turn(bat, h, !chose);
    }
    // A separate test, not an else, so that a menu choice that starts targeting is carried on in
    // the same tick.
    if (bat.targ.mode > 0 && bat.hero_turn >= 0) hero_targeting_step(bat, bslot);
  }
}

// The scene fills the screen page, or takes the game's base resolution.
void size_scene(BattleState& bat, int page) {
  Frame* f = vpage_frame(page);
  if (!bat.root || !bat.scene || !f) return;
  bat.root->Width = f->w;
  bat.root->Height = f->h;
  if (preference_bit(56)) {
    bat.scene->Width = f->w;
    bat.scene->Height = f->h;
  } else {
    bat.scene->Width = battle_base_resolution().x;
    bat.scene->Height = battle_base_resolution().y;
  }
}

// The alert line: a translucent box 16 high, centred 10 pixels above the
// bottom, the text in it flashing between two UI colours.
void draw_alert(const BattleState& bat, int page) {
  Frame* f = vpage_frame(page);
  if (!f || bat.alert.empty()) return;
  const int w = textwidth(bat.alert);
  centered_box_translucent(f->w / 2, f->h - 10, w + 16, 16, 3, page);
  edgeprint(bat.alert, (f->w - w) / 2, f->h - 15, uilook[size_t(3 + bat.flash)], page);
}

// The page a tick draws on: a 320 x 200 view centred on the screen page, or
// (preference bit 56) the screen page itself; -1 when nothing is drawn.
int battle_draw_page(int screen) {
  Frame* f = vpage_frame(screen);
  if (!f) return -1;
  if (preference_bit(56)) return screen;
  // A 640 x 360 page puts the view at 160, 80.
  auto centred = [](int32_t page, int32_t view) { return int32_t(std::nearbyint((page - view) / 2.0)); };
  Frame* view = frame_new_view(f, centred(f->w, 320), centred(f->h, 200), 320, 200);
  // The view gets a page number of its own; a caller that receives something other than screen has
  // to free it, as battle_fight does after drawing.
  const int page = register_page(view);
  frame_unload(&view);
  return page;
}

// Tells whether an enemy is still fading, fleeing or bequesting; battle_victory is not called
// before this is false.
bool enemies_still_leaving(const BattleSlots& bslot) {
  for (int i = 4; i < kCombatants; ++i)
    if (bslot[size_t(i)].dissolve > 0 || bslot[size_t(i)].bequesting) return true;
  return false;
}

}  // namespace

// True only with hooks set, which is why battle_fight can read draw_page from them in a headless
// battle without a null test.
bool battle_headless() { return battle_hooks && battle_hooks->headless; }

void battle_trace_turn(const BattleState& bat, int slot, bool pass) {
  if (battle_hooks && battle_hooks->turn) battle_hooks->turn(bat, slot, pass);
}
void battle_trace_dead(const BattleState& bat, int slot) {
  if (battle_hooks && battle_hooks->dead) battle_hooks->dead(bat, slot);
}
void battle_trace_round(const BattleState& bat, const BattleSlots& bslot, const Formation&) {
  if (!battle_hooks || !battle_hooks->round) return;
  std::vector<std::pair<int, int>> placed;
  for (int i = 0; i < kCombatants; ++i) {
    const BattleSlot& s = bslot[size_t(i)];
    if (s.ready && !s.no_turn) placed.push_back({s.turn_order, i});
  }
  // Pairs sort by turn order first and slot second, so with equal order the lower slot comes
  // first.
  std::sort(placed.begin(), placed.end());
  std::vector<int> order;
  for (const auto& p : placed) order.push_back(p.second);
  battle_hooks->round(bat, order);
}

void check_battle_outcome(int finished, BattleState& bat, BattleSlots& bslot, Formation& form) {
  bool boss = false;
  for (int i = 4; i < kCombatants; ++i)
    if (bslot[size_t(i)].is_boss() && bslot[size_t(i)].stat.cur[statHP] >= 1) boss = true;
  // This also holds when the formation had no boss to begin with. These deaths come before the
  // check of each combatant below, so they are handled in the same call.
  if (!boss) {
    for (int i = 4; i < kCombatants; ++i) {
      BattleSlot& s = bslot[size_t(i)];
      if (s.die_without_boss() && s.stat.cur[statHP] >= 1) {
        s.stat.cur[statHP] = 0;
        trigger_death_fade(i, bslot);
      }
    }
  }
  for (int i = 0; i < kCombatants; ++i) check_dead_combatant(i, finished, bat, bslot, form);
  bool all_gone = true;
  for (int i = 4; i < kCombatants; ++i) {
    const BattleSlot& s = bslot[size_t(i)];
    // An enemy at 0 HP still counts as present while it bequests or attacks, so its last action
    // can finish before the battle is won.
    const bool gone = s.stat.cur[statHP] <= 0 && !s.bequesting && !s.attacking;
    const bool excused = s.defector || s.exempt_victory_a() || s.exempt_victory_b();
    if (!gone && !excused) all_gone = false;
  }
  if (all_gone) bat.outcome = 1;
  bool all_down = true;
  for (int h = 0; h < 4; ++h)
    if (bslot[size_t(h)].stat.cur[statHP] >= 1) all_down = false;
  // Tested after the enemies, so when both sides fall together the loss replaces the win.
  if (all_down) bat.outcome = 2;
  // The party gets the present HP and MP before the hero tags are evaluated, so tags that depend
  // on them are not a step behind.
  battle_hp_mp_to_party(bslot);
  eval_hero_tags();
  tag_updates(-1);
}

// The timers that count in battles count down; one flagged to end battles
// that runs out ends this one, not won.
bool battle_timers() {
  // While timers are suspended they neither count down nor end the battle.
  if (readbit(gen, kGenSuspend, kSuspendTimersBit)) return false;
  return dotimers(timer_context_battle);
}

void battle_pause(BattleState&) {
  // A headless battle has nobody to press the key that the wait below needs.
  if (battle_headless()) return;
  const std::string text = readglobalstring(54, "PAUSE", 10);
  Frame* page = vpage_frame(vpage);
  const int w = page ? page->w : 320, h = page ? page->h : 200;
  fuzzyrect(0, 0, w, h, boxlook[0].bgcol, vpage, 50);
  edgeprint(text, (w - textwidth(text)) / 2, (h - 10) / 2, uilook[13], vpage);
  setvispage(vpage);
  wait_for_any_key(false, 2, true);
}

bool battle_fight(int32_t formation) {
  if (script_logging) script_log_out("\nFighting battle (formation " + std::to_string(formation) + ")");
  const bool headless = battle_headless();
  set_virtual_gamepad_layout("virtual_gamepad_battle");
  // The on-screen gamepad stays up for the whole battle. Put back, not
  // cleared, on the way out, so that a battle begun inside another leaves
  // the outer one's flag set.
  const int32_t outer_in_battle = virtual_gamepad_state.in_battle;
  virtual_gamepad_state.in_battle = -1;
  set_animation_framerate(int(kTickMs));
  auto bat = std::make_unique<BattleState>();
  auto bslot = std::make_unique<BattleSlots>();
  auto herodefs = std::make_unique<BattleHeroDefs>();
  Formation form;
  AttackData attack;
  // The outer battle, or null, is remembered here and put back after cleanup.
  BattleState* outer = current_battle;
  current_battle = bat.get();
  // The queue is global, so entries left by an earlier battle could otherwise act in this one.
  clear_attack_queue();
  const int32_t mode = gen_word(kGenBattleMode);
  if (mode == 0 || mode == 1) {
    bat->turn.mode = mode;
  } else {
    debug("WARNING: invalid gen(genBattleMode) " + std::to_string(mode) + " resorting to turnACTIVE");
    bat->turn.mode = 0;
  }
  last_formation = formation;
  setup_battle_state(*bat, *bslot);
  if (!headless) {
    fadeout_to_master_colour(uilook[49], 500);
    queue_fade_in(1, false);
  }
  battle_setup(formation, *bat, *bslot, *herodefs, form);
  // A plain pointer into memory owned by this function, so nothing may use it after the return.
  bat->herodefs = herodefs.get();
  create_battle_item_menu(*bat);
  const Formation* outer_formation = battle_ui_formation;
  // Points to a local variable and therefore has to be put back before the function returns.
  battle_ui_formation = &form;
  if (battle_hooks && battle_hooks->auto_battle_heroes)
    for (int h = 0; h < 4; ++h) (*bslot)[size_t(h)].manual = false;
  if (!headless) setkeys(false);
  if (battle_hooks && battle_hooks->after_setup) battle_hooks->after_setup(*bat, *bslot);

  BattleEnd end = BattleEnd::lost;
  // The battle is drawn on the centred 320x200 view unless preference bit 56
  // gives it the whole screen; its menus and targets take the pointer there.
  const MouseView mouse_view(preference_bit(56) ? XYPair{} : MouseView::centred());
  while (true) {
    if (!headless) {
      // Starts the time of the tick; dowait at the bottom waits for what is left of it.
      setwait(kTickMs);
      if (running_under_editor()) reload_lumps_in_battle();
      setkeys();
    }
    bat->flash ^= 1;
    play_time_tick();
    animate_backdrop(*bat, form);
    if (debug_keys_enabled()) battle_debug_keys(nullptr, *bat, *bslot, form);
    if (!headless) {
      if (keyval(15) > 1 && (keyval(15) & 4)) bat->menu_swap = bat->menu_swap ? 0 : -1;
      if (keyval(118) & 4) battle_pause(*bat);
    }
    // Leaving here comes before a page is made for the tick, so there is none to free.
    if (running_away_step(*bat, *bslot)) {
      end = BattleEnd::ran;
      break;
    }
    if (bat->atk.id >= 0 && bat->atk.phase == 0 && bat->vic.state == 0) {
      const BattleSlot& actor = (*bslot)[size_t(std::clamp(bat->acting, 0, kCombatants - 1))];
      // The item may have been used up between the choice and the attack's turn; the attack is
      // then dropped.
      if (actor.item_slot >= 0 && actor.item_slot < int(inventory.size()) && !inventory[size_t(actor.item_slot)].used) {
        bat->atk.id = -1;
      } else {
        // Loaded in the tick that resolves the attack; the variable lives outside the loop because
        // the animation goes on using it in later ticks.
        load_attack_data(attack, bat->atk.id);
        resolve_attack(attack, *bat, *bslot, form);
        if (bat->atk.id >= 0 && bat->atk.phase == -1 && battle_hooks && battle_hooks->action)
          battle_hooks->action(*bat, attack);
      }
    }
    // Not an else: an attack that has just been resolved starts its animation in the same tick.
    // While the party is running away the animation stands still.
    if (bat->atk.id >= 0 && bat->atk.phase == -1 && bat->vic.state == 0 && bat->running == 0)
      play_attack_animation(attack, *bat, *bslot, form);
    sprite_effects(*bat, *bslot, *herodefs);
    if (bat->turn.mode == 1) turn_based_step(*bat, *bslot, form);
    else active_time_step(*bat, *bslot, form);
    run_choices(*bat, *bslot, form);
    const int screen = headless ? (battle_hooks->draw_page) : vpage;
    const int page = screen >= 0 ? battle_draw_page(screen) : -1;
    if (page >= 0) {
      // The size is set first because the sprites, the interface and the slices are then laid out
      // and drawn in it; harm text and lists go on top.
      size_scene(*bat, page);
      update_combatant_sprites(*bat, *bslot);
      update_battle_ui(*bat, *bslot);
      draw_whole_screen(bat->root, page);
      draw_harm_text(*bslot, bat->layer, page);
      draw_battle_lists(*bat, *bslot, page);   // only while a turn is open; hides the plank otherwise
    }
    bool done = false;
    // The value -1 asks for the end and -2 marks it as reached, while a positive state means the
    // victory display is still going on.
    if (bat->vic.state == -1) {
      bat->vic.state = -2;
      end = BattleEnd::won;
      done = true;
    }
    if (!done && bat->vic.state > 0) {
      // Automatic advance skips the display; the -1 set here is picked up by the test above in the
      // next tick.
      if (gen_word(kGenAutoAdvance) == -1) bat->vic.state = -1;
      else victory_display(*bat, *bslot, page);
    }
    if (!done && bat->outcome == 1 && bat->vic.state == 0 && !enemies_still_leaving(*bslot))
      battle_victory(*bat, *bslot);
    // Tested again because the victory steps just above may have set this state in this very tick.
    if (!done && bat->vic.state == -2) {
      end = BattleEnd::won;
      done = true;
    }
    // Comes after the victory tests, so a battle already counted as won in this tick does not
    // raise the game over flag.
    if (!done && bat->outcome == 2) {
      if (!form.no_game_over) gameover_flag = true;
      end = BattleEnd::lost;
      done = true;
    }
    if (!done && bat->alert_ticks > 0) {
      // Counts down even when nothing is drawn, so a headless battle clears its alerts at the same
      // pace.
      bat->alert_ticks -= 1;
      if (page >= 0) draw_alert(*bat, page);
    }
    // The order of the operands matters: once the battle is over, the timers do not count in its
    // last tick.
    if (!done && battle_timers()) {
      end = BattleEnd::timer;
      done = true;
    }
    if (page >= 0) draw_battle_overlays(*bat, *bslot, page);
    if (page >= 0 && battle_hooks && battle_hooks->drawn) battle_hooks->drawn(*bat, *bslot, screen);
    // The centred view is made anew each tick and freed here; the screen page itself must stay.
    if (page >= 0 && page != screen) free_page(page);
    if (!done && battle_hooks && battle_hooks->stop && battle_hooks->stop(*bat)) {
      end = BattleEnd::limit;
      done = true;
    }
    if (!headless) {
      setvispage(vpage);
      check_fade_in();
    }
    bat->tick += 1;
    if (!headless) dowait();
    // The end is taken only at the bottom, so the last picture is still shown for its full tick.
    if (done) break;
  }
  last_battle_end = end;
  const bool won = end == BattleEnd::won;
  // The hook runs before the cleanup so that it sees the battle as it ended, and the global
  // pointers are put back after the cleanup so that they still refer to this battle during it.
  if (battle_hooks && battle_hooks->finished) battle_hooks->finished(*bat, *bslot);
  battle_exit_cleanup(*bat, *bslot, form, won);
  battle_ui_formation = outer_formation;
  current_battle = outer;
  virtual_gamepad_state.in_battle = outer_in_battle;
  return won;
}
