# Time runs from left to right, a frame to each strip: the flicker in the upper half, steadied in the lower.
untouched --frames 1-12 -o before_%02d.png
out=after_%02d.png render --frames 1-12 --set "Mode=Colour Gain" --set "Box Position=800,150"
for clip in before after; do
    for frame in {01..12}; do convert "${clip}_$frame.png" -crop "80x270+$((80 * (10#$frame - 1)))+60" miff:-; done |
        convert - +append +repage "$clip.png"
done
convert before.png after.png -append "$out"
