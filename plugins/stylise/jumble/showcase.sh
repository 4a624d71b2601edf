# Time runs downwards: on the left the red ball rolls on evenly, on the right it jumps about.
for frame in {28..76..8}; do
    untouched --frame "$frame" -o before.png
    out=after.png render --frame "$frame" --set "Seek Range=50"
    convert before.png after.png -crop 960x160+0+340 +repage -resize 480x77! -bordercolor black -shave 2x1 -border 2x1 +append miff:-
done | convert - -append -resize 960x540! "$out"
