render --set Size=24 --set Brightness=14 --set Focus=60 --set Samples=4 --set "Background Colour=#0B5C9EFF"
