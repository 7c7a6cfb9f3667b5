#!/usr/bin/env bash
# Regenerates the pictures of the eating, emotion, platform, holding, attachment and clickable
# data under data/ (the three heroes with their eat motion, treats, the emotion platform, the
# cart, holders and attachables, the trapdoor, the bomb, fan, vortex,
# anti-gravity switch, reflector and nest, platform and key pictures)
# with the project's own tools. Usage: tools/gfxassets/make_level_object_assets.sh [build folder]
. "$(dirname "$0")/tools_head.sh"

# A one-frame list of a picture with its origin at the picture's centre (integer halves).
centred() {
    local picture="$1" width="$2" height="$3"
    "$anim" anim "${picture%.png}.anim" -t "${picture#$common/}:$((width / 2)):$((height / 2))"
}

# The heroes: the walker's motions and "eat", one body colour per emotion. The plain hero gets
# its eat motion too.
for hero in "hero 60 150 220" "vrik_happy 240 190 60" "vrik_scared 150 140 220" \
    "vrik_angry 220 70 50"; do
    set -- $hero
    mkdir -p "$common/animations/$1"
    "$anim" hero "$common/animations/$1" 48 "animations/$1" "$2" "$3" "$4"
done

# Treats: small discs that roll a little, one colour per emotion; the collectible one is gold.
mkdir -p "$common/images/treats"
for treat in "treat_happy 250 210 80" "treat_scary 160 120 230" "treat_spicy 230 60 40" \
    "treat_collectible 255 200 0"; do
    set -- $treat
    "$conv" disc "$common/images/treats/$1.png" 12 "$2" "$3" "$4"
    centred "$common/images/treats/$1.png" 12 12
done
# Painted inside their shapes (which stay the plain discs): the emotion treats wear the face
# of their mood, the golden one a sparkle, so no two read alike.
decorate() { "$conv" decorate "$1" "$2" "$2"; }
decorate happy "$common/images/treats/treat_happy.png"
decorate scared "$common/images/treats/treat_scary.png"
decorate angry "$common/images/treats/treat_spicy.png"
decorate golden "$common/images/treats/treat_collectible.png"
# Their toolbar pictures: the same colours at the size of a toolbar slot, dark-rimmed, so each
# reads there at a glance (in the level a treat stays the small disc: its picture is its shape).
for treat in "treat_happy 250 210 80" "treat_scary 160 120 230" "treat_spicy 230 60 40"; do
    set -- $treat
    "$conv" disc "$common/images/treats/$1_icon.png" 28 "$2" "$3" "$4" 2.5
    centred "$common/images/treats/$1_icon.png" 28 28
done
decorate happy "$common/images/treats/treat_happy_icon.png"
decorate scared "$common/images/treats/treat_scary_icon.png"
decorate angry "$common/images/treats/treat_spicy_icon.png"

# The cart: a tub that scoops treats up (its one frame is its "eat" motion).
# Wheels and a rim painted on, so it reads as a cart.
"$conv" block "$common/images/cart.png" 40 20 150 90 50 && centred "$common/images/cart.png" 40 20
decorate cart "$common/images/cart.png"

# Holders and attachables, one pair per attach shape.
mkdir -p "$common/images/attach"
"$conv" block "$common/images/attach/holder_point.png" 8 24 110 110 120
centred "$common/images/attach/holder_point.png" 8 24
"$conv" disc "$common/images/attach/holder_arc.png" 32 110 110 120
centred "$common/images/attach/holder_arc.png" 32 32
"$conv" block "$common/images/attach/holder_line.png" 120 8 110 110 120
centred "$common/images/attach/holder_line.png" 120 8
"$conv" disc "$common/images/attach/attach_point.png" 20 200 160 60
centred "$common/images/attach/attach_point.png" 20 20
"$conv" block "$common/images/attach/attach_arc.png" 16 16 200 160 60
centred "$common/images/attach/attach_arc.png" 16 16
"$conv" block "$common/images/attach/attach_line.png" 24 12 200 160 60
centred "$common/images/attach/attach_line.png" 24 12
# The parts that snap on wear a bolt ring; the holders they snap onto are striped.
for part in attach_point attach_arc attach_line; do decorate part "$common/images/attach/$part.png"; done
for holder in holder_point holder_arc holder_line; do decorate holder "$common/images/attach/$holder.png"; done

# The trapdoor the player clicks (or opens with left shift).
"$conv" block "$common/images/trapdoor.png" 96 12 120 80 40
centred "$common/images/trapdoor.png" 96 12
decorate trapdoor "$common/images/trapdoor.png"

# The whale that breathes a yakky in and blows it out far ahead: a big blue-grey body; the
# yakky, a green blob of pig barf.
"$conv" panel "$common/images/whale.png" 80 40 16 70 110 170 255 40 60 110
centred "$common/images/whale.png" 80 40
decorate whale "$common/images/whale.png"
"$conv" disc "$common/images/yakky.png" 24 120 170 60
decorate yakky "$common/images/yakky.png"
centred "$common/images/yakky.png" 24 24

# The bomb the player sets off (click or left control): a dark ball.
"$conv" disc "$common/images/bomb.png" 24 50 50 60
centred "$common/images/bomb.png" 24 24

# The fan that blows straight up: a pale blue grille lying on the ground, its housing, feet and
# rotor painted on, so it reads as a fan before it blows.
"$conv" block "$common/images/fan.png" 40 12 90 160 200
centred "$common/images/fan.png" 40 12
decorate fan "$common/images/fan.png"

# The vortex: a violet swirl whose origin, where it gathers berries, is just above its foot, so
# that a swirl set on the ground holds them on the ground. The anti-gravity switch: a green ring.
"$conv" particle swirl "$common/images/vortex.png" 48 48 170 90 230
"$anim" anim "$common/images/vortex.anim" -t "images/vortex.png:24:44"
# In the toolbar it sits centred in its slot (from the foot it would poke above the bar): a
# picture of its own, as a picture's sprite keeps the first origin it was given.
cp "$common/images/vortex.png" "$common/images/vortex_icon.png"
"$anim" anim "$common/images/vortex_icon.anim" -t "images/vortex_icon.png:24:24"
"$conv" particle ring "$common/images/antigravity.png" 40 40 80 220 140
centred "$common/images/antigravity.png" 40 40

# The reflector that turns flyers: a steel plate with an arrow pointing the way it sends them.
"$conv" icon reflector "$common/images/reflector.png" 28
centred "$common/images/reflector.png" 28 28
# The nest that lets a flyer out: a brown bowl of twigs.
"$conv" panel "$common/images/nest.png" 32 20 8 160 115 60 255 90 60 30
centred "$common/images/nest.png" 32 20
decorate nest "$common/images/nest.png"

# The emotion platform: one picture per emotion and a pale "inactive" one.
plat="$common/animations/platforms"
mkdir -p "$plat"
"$conv" block "$plat/happy.png" 160 16 240 190 60
"$conv" block "$plat/scared.png" 160 16 150 140 220
"$conv" block "$plat/angry.png" 160 16 220 70 50
"$conv" block "$plat/inactive.png" 160 16 225 225 225
centred "$plat/happy.png" 160 16
"$anim" anim "$plat/inactive.anim" -t "animations/platforms/inactive.png:80:8"

# Platform pictures: plain, decoration (collides with nothing) and one with a hit zone.
mkdir -p "$common/images/platforms"
"$conv" block "$common/images/platforms/plain.png" 200 24 150 110 60
centred "$common/images/platforms/plain.png" 200 24
"$conv" block "$common/images/platforms/ledge_decor_vines.png" 200 24 70 150 60
"$conv" block "$common/images/platforms/rock.png" 120 48 130 130 140
"$conv" block "$common/images/platforms/rock_hitzone.png" 120 64 130 130 140

# Key pictures of the clickable pointer.
keys="$common/animations/gui/tooltip/keyboard"
mkdir -p "$keys"
# Each is a key cap that says which key it is (a blank cap reads as an empty label).
keyfont=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
for key in "key_shift_l 62 L_Shift" "key_shift_r 62 R_Shift" "key_ctrl_l 54 L_Ctrl" \
    "key_ctrl_r 54 R_Ctrl"; do
    set -- $key
    "$conv" panel "$keys/$1.png" "$2" 24 5 245 242 230 255 60 50 40
    "$conv" label "$keys/$1.png" "$keyfont" 13 50 40 30 "${3/_/ }"
    "$anim" anim "$keys/$1.anim" "animations/gui/tooltip/keyboard/$1.png:$(($2 / 2)):12"
done
echo "level object pictures written under $common"
