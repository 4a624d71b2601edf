render --set 'Gradient Type=Polygonal' --set Start=480,270 --set Radius=480 --set 'Number of Sides=6' --set Rotation=15 --set 'Cyclical Gradient=on' --set Copies=2
