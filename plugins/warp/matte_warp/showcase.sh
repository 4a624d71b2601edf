render --set Matte=source.png --set Softness=45 --set 17=12 --set 18=75
