# Speckled footage on the left, and on the right what is left of it.
convert source.png -resize 50% -seed 1 -attenuate 1.5 +noise Impulse speckled.png
render -i speckled.png --set Mode=RGB --set Effect=100 --set "Number of Passes=Two"
convert "$out" \( speckled.png -crop 50%x100%+0+0 \) -composite -scale 200% "$out"
